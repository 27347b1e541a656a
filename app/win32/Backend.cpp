// The platform table (Platform.h) filled with Win32 calls.
#include "app/win32/Shell.h"

#include <commdlg.h>

#include <vector>

#include "app/Controls.h"
#include "picture/Picture.h"
#include "solver/Unit1.h"

namespace {
HANDLE WorkerThread = nullptr;  // the last solve's thread, or 0
HDC PictureDC = nullptr;        // memory DC holding the picture's DIB section

std::string ReadControlText(Control which) { return ReadEditText(ControlWindows[static_cast<int>(which)]); }

void SetControlText(Control which, const std::string& text) {
  SetWindowTextA(ControlWindows[static_cast<int>(which)], text.c_str());
}

void EnableControl(Control which, bool enabled) {
  EnableWindow(ControlWindows[static_cast<int>(which)], enabled ? TRUE : FALSE);
}

void SetCaption(const std::string& text) { SetWindowTextA(MainWindow, text.c_str()); }

void ErrorBox(const std::string& text) {
  MessageBoxA(MainWindow, text.c_str(), "Error!", MB_OK | MB_ICONERROR);
}

// One record for the whole run; every field the dialogs read is set anew
// before each dialog.
OPENFILENAMEA FileDialogRecord;

bool ChooseFile(FileDialog kind, const char* title, std::string& name) {
  std::vector<char> buffer(26000, '\0');
  // The record's size is that of this build's OPENFILENAMEA: the 32-bit
  // record is 76 bytes, and a 64-bit comdlg32 refuses that size.
  FileDialogRecord.lStructSize = sizeof(OPENFILENAMEA);
  FileDialogRecord.hwndOwner = MainWindow;
  FileDialogRecord.lpstrFilter = "Two-dimensional array (*.txt)\0*.txt\0";
  FileDialogRecord.nFilterIndex = 0;
  FileDialogRecord.lpstrFile = buffer.data();
  FileDialogRecord.nMaxFile = static_cast<DWORD>(buffer.size());
  FileDialogRecord.lpstrInitialDir = nullptr;
  FileDialogRecord.lpstrTitle = title;
  FileDialogRecord.Flags = 0xA0004;  // OFN_EXPLORER | OFN_NONETWORKBUTTON | OFN_HIDEREADONLY
  const BOOL chosen =
      kind == FileDialog::Open ? GetOpenFileNameA(&FileDialogRecord) : GetSaveFileNameA(&FileDialogRecord);
  FileDialogRecord.lpstrFile = nullptr;  // the buffer dies here
  if (!chosen) return false;
  name = buffer.data();
  return true;
}

DWORD WINAPI WorkerMain(LPVOID) {
  SolveThread();
  return 0;
}

bool StartWorker() {
  HANDLE thread = CreateThread(nullptr, 0, WorkerMain, nullptr, 0, nullptr);
  if (!thread) return false;
  SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
  // Kept only to tell at exit whether the worker still runs.
  if (WorkerThread) CloseHandle(WorkerThread);
  WorkerThread = thread;
  return true;
}

void Repaint() { SendMessageA(MainWindow, WM_PAINT, 0, 0); }

uint8_t* CreatePictureBits() {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = PictureWidth;
  info.bmiHeader.biHeight = -PictureHeight;  // negative: rows run top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!bitmap || !bits) return nullptr;
  if (PictureDC) DeleteDC(PictureDC);
  PictureDC = CreateCompatibleDC(nullptr);
  SelectObject(PictureDC, bitmap);
  return static_cast<uint8_t*>(bits);
}

void ShowPictureInWindow() {
  GdiFlush();  // the marks were written straight into the DIB's memory
  HDC dc = GetDC(MainWindow);
  BitBlt(dc, PictureLeft, PictureTop, PictureWidth, PictureHeight, PictureDC, 0, 0, SRCCOPY);
  ReleaseDC(MainWindow, dc);
}

int64_t ReadCounter() {
  LARGE_INTEGER count;
  QueryPerformanceCounter(&count);
  return count.QuadPart;
}

// A window closed during the solve is gone: the send then fails and the
// report is lost, as it should be.
void ReportSolved() { SendMessageA(MainWindow, WM_SOLVED, 0, 0); }
}  // namespace

void InstallWin32Platform() {
  PlatformOperations win32 = {};
  win32.ReadText = ReadControlText;
  win32.SetText = SetControlText;
  win32.Enable = EnableControl;
  win32.SetCaption = SetCaption;
  win32.ErrorBox = ErrorBox;
  win32.ChooseFile = ChooseFile;
  win32.StartWorker = StartWorker;
  win32.ReadCounter = ReadCounter;
  win32.ReportSolved = ReportSolved;
  win32.CreatePictureBits = CreatePictureBits;
  win32.ShowPicture = ShowPictureInWindow;
  win32.Repaint = Repaint;
  UsePlatform(win32);
}

bool WorkerRunning() { return WorkerThread && WaitForSingleObject(WorkerThread, 0) == WAIT_TIMEOUT; }
