#include "Picture.h"

PicturePlatform PictureHooks = {nullptr, nullptr};
std::vector<uint8_t*> Rows;
