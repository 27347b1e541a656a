/*
 * Makes outside text fit for a one-line message: the public functions differ in their length limit
 * and in which bytes Escaped rewrites for them. PrintableMessage also recognises a number error by
 * its ending and treats the field quoted in it more strictly than the rest.
 */
#include "formats/Printable.h"

#include "nodes/NumberText.h"

namespace {
// Long enough for any number a person would type, short enough for a line.
constexpr std::size_t FieldBytes = 40;
constexpr std::size_t MessageBytes = 400;
constexpr std::size_t PathBytes = 300;

std::string Escaped(const std::string& text, std::size_t maxBytes, bool escapeHigh, bool escapeBackslash) {
  static const char Hex[] = "0123456789ABCDEF";
  std::string out;
  // The limit counts bytes of the input, not of the output: 40 control bytes become 160 characters
  // and are not cut.
  const std::size_t shown = text.size() > maxBytes ? maxBytes : text.size();
  for (std::size_t i = 0; i < shown; ++i) {
    // Unsigned, since a negative char would pass for a control byte and give a wrong index into
    // Hex.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '\\' && escapeBackslash) {
      out += "\\\\";
    } else if (c < 32 || c == 127 || (escapeHigh && c >= 128)) {
      out += "\\x";
      out += Hex[c >> 4];
      out += Hex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  if (shown < text.size()) out += "...";
  return out;
}
}  // namespace

std::string PrintableText(const std::string& text, std::size_t maxBytes, bool escapeHigh) {
  return Escaped(text, maxBytes, escapeHigh, true);
}

std::string PrintablePath(const std::string& path) { return Escaped(path, PathBytes, false, false); }

std::string QuotedField(const std::string& text, bool escapeHigh) {
  return "'" + PrintableText(text, FieldBytes, escapeHigh) + "'";
}

std::string PrintableMessage(const std::string& message) {
  static const std::string Tail = std::string("'") + NotANumberText;
  // The longer size ensures that the opening quote is not the one that begins Tail.
  if (message.size() > Tail.size() && message[0] == '\'' &&
      message.compare(message.size() - Tail.size(), Tail.size(), Tail) == 0) {
    const std::string field = message.substr(1, message.size() - 1 - Tail.size());
    return QuotedField(field, true) + NotANumberText;
  }
  return Escaped(message, MessageBytes, false, false);
}
