// Zip archives written byte by byte, for the cases that no archiver makes
// on purpose: names that climb out, control bytes, two members of one
// name, links, an encrypted flag, a member whose header lies about its
// size. A member is stored or deflated (zlib's raw deflate).
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

struct ZipMember {
  std::string name;
  std::string data;
  bool deflate = false;
  // The uncompressed size the headers claim; the real one when negative.
  std::int64_t claimedSize = -1;
  bool encrypted = false;
  bool symlink = false;  // a Unix link whose target is `data`
};

class ZipWriter {
 public:
  void Add(const ZipMember& member) {
    const std::string body = member.deflate ? Deflated(member.data) : member.data;
    const std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(member.data.data()), static_cast<uInt>(member.data.size())));
    const std::uint32_t size =
        static_cast<std::uint32_t>(member.claimedSize >= 0 ? member.claimedSize : member.data.size());
    const std::uint16_t flags = member.encrypted ? 1 : 0;
    const std::uint16_t method = member.deflate ? 8 : 0;
    const std::uint32_t offset = static_cast<std::uint32_t>(bytes_.size());
    Put32(bytes_, 0x04034b50);
    Put16(bytes_, 20);
    Put16(bytes_, flags);
    Put16(bytes_, method);
    Put32(bytes_, 0);  // time and date
    Put32(bytes_, crc);
    Put32(bytes_, static_cast<std::uint32_t>(body.size()));
    Put32(bytes_, size);
    Put16(bytes_, static_cast<std::uint16_t>(member.name.size()));
    Put16(bytes_, 0);
    bytes_ += member.name;
    bytes_ += body;

    Put32(central_, 0x02014b50);
    Put16(central_, 3 << 8 | 20);  // made on Unix, so the mode below counts
    Put16(central_, 20);
    Put16(central_, flags);
    Put16(central_, method);
    Put32(central_, 0);
    Put32(central_, crc);
    Put32(central_, static_cast<std::uint32_t>(body.size()));
    Put32(central_, size);
    Put16(central_, static_cast<std::uint16_t>(member.name.size()));
    Put16(central_, 0);  // extra
    Put16(central_, 0);  // comment
    Put16(central_, 0);  // disk
    Put16(central_, 0);  // internal attributes
    Put32(central_, static_cast<std::uint32_t>(member.symlink ? 0120777 : 0100644) << 16);
    Put32(central_, offset);
    central_ += member.name;
    ++count_;
  }

  // The archive so far, with its central directory.
  std::string Bytes() const {
    std::string all = bytes_ + central_;
    Put32(all, 0x06054b50);
    Put16(all, 0);
    Put16(all, 0);
    Put16(all, static_cast<std::uint16_t>(count_ > 0xffff ? 0xffff : count_));
    Put16(all, static_cast<std::uint16_t>(count_ > 0xffff ? 0xffff : count_));
    Put32(all, static_cast<std::uint32_t>(central_.size()));
    Put32(all, static_cast<std::uint32_t>(bytes_.size()));
    Put16(all, 0);
    return all;
  }

 private:
  static void Put16(std::string& to, std::uint16_t value) {
    to.push_back(static_cast<char>(value & 0xff));
    to.push_back(static_cast<char>(value >> 8));
  }
  static void Put32(std::string& to, std::uint32_t value) {
    Put16(to, static_cast<std::uint16_t>(value & 0xffff));
    Put16(to, static_cast<std::uint16_t>(value >> 16));
  }
  static std::string Deflated(const std::string& data) {
    z_stream stream{};
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
  }

  std::string bytes_;
  std::string central_;
  std::size_t count_ = 0;
};
