// The media of the container classes' persistence: the two virtual stream
// interfaces that callers implement (no stream class is part of the
// library), and ZTBinaryFile, a little-endian binary file over a stdio
// stream.
//
// The library calls only the stream operations declared here; a read that
// fails must leave the stream not good, and the library raises the fail bit
// (ZT_FAILBIT) by clear(rdstate() | ZT_FAILBIT).
#ifndef ZT_ZTSTREAM_H
#define ZT_ZTSTREAM_H

#include <cstdint>
#include <cstdio>

constexpr uint32_t ZT_FAILBIT = 2;

// The state part shared by both stream interfaces (a virtual base).
class ZTStreamState {
 public:
  virtual int eof() const = 0;             // nonzero: the input ended
  virtual int good() const = 0;            // nonzero: the stream can still be used
  virtual uint32_t rdstate() const = 0;    // the state bits
  virtual void clear(uint32_t state) = 0;  // replaces the state bits
  virtual ~ZTStreamState();
};

class ZTOutputStream : public virtual ZTStreamState {
 public:
  explicit ZTOutputStream(uint32_t stringFlag = 0) : stringFlag(stringFlag) {}
  // Nonzero: character data goes through putChars, else through putBytes.
  uint32_t stringFlag;

  virtual int putChars(const char *chars, uint32_t count) = 0;
  virtual ZTOutputStream &putU16(uint16_t value) = 0;
  virtual void putCount(uint32_t count) = 0;
  virtual int putU32(uint32_t value) = 0;
  virtual ZTOutputStream &putChar(char c) = 0;
  virtual int putBytes(const char *bytes, uint32_t count) = 0;
};

class ZTInputStream : public virtual ZTStreamState {
 public:
  explicit ZTInputStream(uint32_t stringFlag = 0) : stringFlag(stringFlag) {}
  // Nonzero: character data comes through getChars, else through getBytes.
  uint32_t stringFlag;

  // Exactly count characters.
  virtual void getBytes(char *buffer, uint32_t count) = 0;
  // size - 1 characters, then a terminating zero.
  virtual void getChars(char *buffer, uint32_t size) = 0;
  virtual void getCount(uint32_t &count) = 0;
  virtual void getU16(uint16_t &value) = 0;
  virtual void getU32(uint32_t &value) = 0;
  virtual void getChar(char &c) = 0;
  // The number of bytes the stream can still deliver, or ZT_UNKNOWN_SIZE.
  // A stream that knows it lets the library refuse a length it cannot hold
  // before allocating anything; the library reads long data from a stream
  // that does not know it in bounded pieces.
  static constexpr uint64_t ZT_UNKNOWN_SIZE = UINT64_MAX;
  virtual uint64_t available() const { return ZT_UNKNOWN_SIZE; }
};

// A binary file over a stdio stream positioned by the caller. Integers
// travel as their 2 or 4 bytes in little-endian order, without padding.
// The primitives report failure through their results and the stream's
// end-of-file and error indicators; none throws. While a ZTStreamHold
// holds the stream's lock the primitives use the unlocked stdio calls: a
// store reads and writes a few bytes at a time, and taking the lock for each
// cost more than the bytes.
class ZTBinaryFile {
 public:
  // Over a stream the caller opened and will close.
  explicit ZTBinaryFile(FILE *stream) : owned(0), stream(stream), held(0) {}
  // Opens a file (fopen modes); isOpen() tells whether it worked.
  ZTBinaryFile(const char *path, const char *mode);
  ~ZTBinaryFile();
  ZTBinaryFile(const ZTBinaryFile &) = delete;
  ZTBinaryFile &operator=(const ZTBinaryFile &) = delete;

  bool isOpen() const { return stream != nullptr; }
  bool readU32(uint32_t &value);
  bool readU16(uint16_t &value);
  bool readBytes(void *buffer, uint32_t count);
  bool writeU32(uint32_t value);
  bool writeU16(uint16_t value);
  bool writeBytes(const void *bytes, uint32_t count);
  int eof() const { return held ? feof_unlocked(stream) : std::feof(stream); }
  int error() const { return held ? ferror_unlocked(stream) : std::ferror(stream); }
  // The bytes left from the current position to the end of the file, or -1
  // when the stream cannot tell (a pipe).
  int64_t remaining();
  // Moves to the end of the file and sets its end-of-file indicator, as a
  // read of more than the file holds would.
  void skipToEnd();

  uint32_t owned;  // nonzero when this object opened the stream and closes it
  FILE *stream;
  uint32_t held;   // how many ZTStreamHold scopes hold the stream's lock
};

// Holds a binary file's stdio lock for a scope (the calling thread may
// still use the stream through stdio: the lock is recursive).
class ZTStreamHold {
 public:
  explicit ZTStreamHold(ZTBinaryFile &file) : file_(file) {
    if (!file_.stream) return;
    flockfile(file_.stream);
    ++file_.held;
  }
  ~ZTStreamHold() {
    if (!file_.stream) return;
    --file_.held;
    funlockfile(file_.stream);
  }
  ZTStreamHold(const ZTStreamHold &) = delete;
  ZTStreamHold &operator=(const ZTStreamHold &) = delete;

 private:
  ZTBinaryFile &file_;
};

#endif
