#pragma once
// Text from files and command lines made fit to echo in a one-line message:
// a stray byte of a binary file must not reach the user's terminal. Each
// byte is escaped once, where the text enters a message.
#include <cstddef>
#include <string>

// Bytes below 32, byte 127, the backslash and (when escapeHigh) bytes of
// 128 and up as \xNN (the backslash as \\); a text longer than maxBytes is
// cut there and ends in "...". File names keep their high bytes: they are
// the user's own letters, not noise.
std::string PrintableText(const std::string& text, std::size_t maxBytes, bool escapeHigh);

// A field of a file or command line in single quotes, made printable
// (PrintableText, cut at 40 bytes), for a one-line message.
std::string QuotedField(const std::string& text, bool escapeHigh);

// A path as the user typed it: control bytes as \xNN, but backslashes and
// high bytes as they are (a Windows path's folder separator is shown once).
std::string PrintablePath(const std::string& path);

// A reader's error message with the field it quotes made printable and
// shortened ("'<field>' is not a valid floating point value"); any other
// message, already made of printable quotes, with stray control bytes
// escaped and its backslashes left as they are.
std::string PrintableMessage(const std::string& message);
