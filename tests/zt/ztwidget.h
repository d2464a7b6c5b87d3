// A user-range class (0x9001, string id "Widget") whose data is one string,
// for the container-class tests and the fuzz target. It counts the widgets
// alive, so a test sees what a failed restore left behind.
#ifndef TESTS_ZT_ZTWIDGET_H
#define TESTS_ZT_ZTWIDGET_H

#include <atomic>

#include "zt/ztstore.h"

namespace zttest {

// A user-range class whose data is one string.
class Widget : public ZTCollectable {
 public:
  static constexpr uint16_t kClassId = 0x9001;
  static constexpr const char *kClassName = "Widget";

  Widget() { ++live; }
  explicit Widget(const char *name) : name(name) { ++live; }
  Widget(const Widget &other) : ZTCollectable(other), name(other.name) { ++live; }
  Widget &operator=(const Widget &) = default;
  ~Widget() override { --live; }
  ZTCollectable *newInstance() const override { return new Widget; }
  ZTCollectable *copy() const override { return new Widget(*this); }
  uint16_t classId() const override { return kClassId; }
  uint32_t storeSize() const override { return 4 + name.length(); }
  uint32_t hash() const override { return name.hash(); }
  bool isEqual(const ZTCollectable *other) const override {
    const auto *w = dynamic_cast<const Widget *>(other);
    return w && w->name == name;
  }
  void restoreFromStream(ZTInputStream &s) override { name.restoreFromStream(s); }
  void restoreFromFile(ZTBinaryFile &f) override { name.restoreFromFile(f); }
  void saveToStream(ZTOutputStream &s) const override { name.saveToStream(s); }
  void saveToFile(ZTBinaryFile &f) const override { name.saveToFile(f); }
  static ZTCollectable *create() { return new Widget; }

  ZTCString name;
  // Widgets constructed and not yet destroyed, on every thread.
  static inline std::atomic<int> live{0};
};

}  // namespace zttest

#endif
