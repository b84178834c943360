// The folders the program lists and reads: the host's directories, and
// archives (zip, lha, rar, 7z, cab, tar), which read like directories. A
// path may lead through an archive ("packs/pack.zip/sub/ART.ANS"), and
// through an archive inside one, up to kMaxArchiveDepth of them; the
// program knows an archive by its first bytes (platform/machine/
// archive_format.h) and reads it through libarchive, loaded when the first
// one is opened. An archive is never written and its members are never
// extracted to disk: a member is read whole into memory, up to a cap.
//
// The current folder is the working directory, or a folder inside an
// archive: the working directory is then the real directory that holds
// the (outermost) archive, so that whatever the program writes lands there.
//
// A member shows only when its name is safe to use as a path: names that
// are absolute, hold a ".." or "." part or an empty one, or hold control
// bytes are left out, as are links, devices and encrypted members. Of two
// members of one name the first counts.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// The most bytes a member is read to; one that holds more is refused
// (EFBIG), whatever its header says: reading stops there. The module
// player takes as much (platform/audio/mod_player.h).
inline constexpr std::size_t kMaxMemberBytes = 32u << 20;
// An archive inside an archive inside an archive, and no deeper.
inline constexpr int kMaxArchiveDepth = 3;

// libarchive turns the time of every member it reads into the host's with
// mktime(), which, while TZ is unset, asks the file system for
// /etc/localtime again at each call: two of those calls a member, most of
// the time that listing a zip takes. TZ naming that same file (the C
// library's default zone) makes it read once; the zone stays the one the
// host has, for the program and for the programs it starts. Called at the
// start of the program, before any thread (the environment is not safe to
// change while another thread may read it).
void NameTheDefaultTimeZone();

// The current folder as an absolute path: the working directory, or the
// folder inside an archive that EnterFolder last entered.
std::string CurrentFolder();
bool CurrentFolderIsArchive();
// `path` as an absolute path without "." and ".." parts: a relative one
// counts from the current folder.
std::string AbsoluteFolderPath(const std::string& path);

// Makes `path` (a directory, an archive or a folder inside one; relative
// to the current folder) the current folder: 0, or why it cannot be (an
// errno value or one of the reasons of platform/machine/open_for_reading.h).
int EnterFolder(const std::string& path);

// Whether `path` leads into an archive: a part of it before its end is a
// file whose first bytes are an archive's.
bool IsInsideArchive(const std::string& path);

// Where `path` leads into an archive: the archive file (the outermost one)
// as a path, and the path inside it ("" for the archive itself); false
// when `path` leads into none.
bool SplitArchivePath(const std::string& path, std::string& archive, std::string& inside);

// Calls `visit` with each regular member under the archive folder `path`,
// from all of its sub-folders, by its path from that folder ("ART.ANS",
// "sub/ART.ANS"; at most NAME_MAX bytes, dot-files left out), in the
// archive's order. 0 when the folder could be listed (an archive damaged
// after its first entries lists what comes before the damage); ENOTDIR
// when `path` leads into no archive, or another reason.
int ListArchiveFolder(const std::string& path, const std::function<void(std::string_view)>& visit);

// Reads the member at `path` (inside an archive) whole into `bytes`: 0, or
// why it cannot be (ENOENT, EISDIR, EFBIG above kMaxMemberBytes, ENOTDIR
// when `path` leads into no archive, or a reason of open_for_reading.h).
int ReadArchiveMember(const std::string& path, std::string& bytes);

// The same for an archive held whole in memory (`bytes`), its members by
// their paths in it: what was read of a member can be looked at again
// without a file.
int ListArchiveBytes(std::string_view bytes, const std::function<void(std::string_view)>& visit);
int ReadArchiveBytesMember(std::string_view bytes, const std::string& member, std::string& out);
