// The one way the program opens a file to read (an ANSI file, a capture, a
// module). A path that leads into an archive (platform/machine/folder.h)
// opens its member, read into memory, as a descriptor that reads like the
// file would. A name listed by a scan may stand for something else by the time
// it is opened: a pipe whose open would wait for a writer for ever, or a
// link to the terminal whose keys would then be read as the file. So the
// open never blocks, and what was opened is looked at before it is read.
#pragma once

#include <string>

// The reason given instead of an errno value when the name stands for a
// pipe, a device or a socket and a regular file was asked for. errno values
// are positive, so this one never stands for one of them.
inline constexpr int kNotRegularFile = -1;
// The reasons of the archive folders (platform/machine/folder.h): an
// archive that cannot be read on, an encrypted member, an archive nested
// too deep, and a libarchive that cannot be loaded.
inline constexpr int kDamagedArchive = -2;
inline constexpr int kEncryptedMember = -3;
inline constexpr int kArchivesTooDeep = -4;
inline constexpr int kNoArchiveLibrary = -5;

enum class FileKind {
  Regular,  // only a regular file; a directory gives EISDIR, anything else kNotRegularFile
  Any,      // whatever the name stands for; a descriptor that is no regular file stays non-blocking
};

// Opens `path` read-only, never waiting and never making a terminal the
// controlling one. Gives the descriptor (close-on-exec; a regular file
// reads in blocking mode as usual), or -1 with `error` set to the errno of
// the failure or kNotRegularFile.
int OpenForReading(const std::string& path, FileKind kind, int& error);

// The reason as a message shows it: the system's text for an errno value,
// "not a regular file" for kNotRegularFile, and so on.
std::string OpenErrorText(int error);
