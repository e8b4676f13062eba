#pragma once
// The classic object-archive format of report and template files, read and written byte for
// byte (little-endian, no padding). The reader refuses anything it cannot trust with
// ArchiveError.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "plat/core/bytes.h"

namespace plat {

class ArchiveError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class ArchiveObject;
class ArchiveReader;
class ArchiveWriter;

// The classes an archive may name, with their factories. Only registered names are read.
class ArchiveRegistry {
 public:
  using Factory = std::function<std::unique_ptr<ArchiveObject>()>;
  void add(std::string name, Factory make);
  const Factory* find(std::string_view name) const;

 private:
  std::map<std::string, Factory, std::less<>> factories_;
};

class ArchiveObject {
 public:
  virtual ~ArchiveObject() = default;
  virtual const char* className() const = 0;
  virtual void serialize(ArchiveReader& ar) = 0;
  virtual void serialize(ArchiveWriter& ar) const = 0;
};

class ArchiveWriter {
 public:
  explicit ArchiveWriter(void* owner = nullptr) : owner_(owner) {}
  void* owner() const { return owner_; }
  void u8(std::uint8_t v);
  void u16(std::uint16_t v);
  void u32(std::uint32_t v);
  void i32(std::int32_t v);
  void f32(float v);
  void f64(double v);
  void boolean(bool v) { u16(v ? 1 : 0); }  // BOOL fields are stored as WORD
  void bytes(const void* p, std::size_t n);
  void string(std::string_view gbkText);
  void count(std::uint32_t n);
  // Writes a new-class tag or a known-class tag, then the object's record; null writes tag 0.
  // Every object is written whole (the reader takes no references to objects already read).
  void object(const ArchiveObject* obj);
  const std::string& data() const { return out_.data(); }

 private:
  void* owner_;
  plat::bytes::Writer out_;
  std::map<std::string, std::uint32_t, std::less<>> classIndex_;
  std::uint32_t next_ = 1;
};

class ArchiveReader {
 public:
  ArchiveReader(std::string_view data, const ArchiveRegistry& registry, void* owner = nullptr);
  void* owner() const { return owner_; }
  std::uint8_t u8();
  std::uint16_t u16();
  std::uint32_t u32();
  std::int32_t i32();
  float f32();
  double f64();
  bool boolean() { return u16() != 0; }
  void bytes(void* p, std::size_t n);
  std::string string();
  // A count of records of at least minRecordBytes each; refused when they cannot fit in
  // the bytes left.
  std::uint32_t count(std::size_t minRecordBytes = 1);
  // Reads a tagged object; null for tag 0 only where allowNull.
  std::unique_ptr<ArchiveObject> object(bool allowNull = false);
  std::size_t bytesLeft() const { return data_.size() - pos_; }
  std::size_t position() const { return pos_; }

 private:
  const unsigned char* need(std::size_t n);
  std::string_view data_;
  std::size_t pos_ = 0;
  const ArchiveRegistry& registry_;
  void* owner_;
  std::vector<std::string> classByIndex_;  // index -> class name ("" for object slots)
  int depth_ = 0;                          // objects being read inside each other
};

}  // namespace plat
