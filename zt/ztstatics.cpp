// The library's static objects, all members of one object so that their
// order of construction is fixed by the declaration order below and their
// exit routines run in exactly the reverse order. This file is linked whole
// into every program using the library (see zt/CMakeLists.txt).
#include "zt/ztstatics.h"

#include "zt/ztfactory.h"
#include "zt/ztlist.h"
#include "zt/ztpersist.h"

ZTStaticObserver ztStaticObserver = nullptr;

namespace {

void tell(const char *object, bool made) {
  if (ztStaticObserver) ztStaticObserver(object, made);
}

// Declared first in each static object, so it is destroyed last and tells
// the observer once the object's exit routine has run.
struct ExitNotice {
  const char *object;
  ~ExitNotice() { tell(object, false); }
};

template <class T>
struct Registration {
  ExitNotice notice{T::kClassName};
  ZTClassRegistration<T> registration;
  Registration() { tell(T::kClassName, true); }
};

struct LockExitRoutine {
  ExitNotice notice;
  ZTStaticLock &lock;
  LockExitRoutine(const char *name, ZTStaticLock &lock) : notice{name}, lock(lock) { tell(name, true); }
  ~LockExitRoutine() { lock.exitRoutine(); }
};

template <class Slot>
struct ThreadSlot {
  ExitNotice notice;
  Slot slot;
  explicit ThreadSlot(const char *name) : notice{name} { tell(name, true); }
};

}  // namespace

struct ZTStaticObjects {
  Registration<ZTDlistCollectables> dlist;
  Registration<ZTCollectable> collectable;
  Registration<ZTSlistCollectables> slist;
  LockExitRoutine factoryLock{"factory lock", ztFactoryLock};
  LockExitRoutine factoryPointerLock{"factory-pointer lock", ztFactoryPointerLock};
  LockExitRoutine stringLock{"string lock", ztStringLock};
  Registration<ZTIdentitySet> identitySet;
  Registration<ZTSet> set;
  Registration<ZTHashTable> hashTable;
  ThreadSlot<ZTNumberTableSlot> numberTableSlot{"number-table slot"};
  ThreadSlot<ZTRestoreTableSlot> restoreTableSlot{"restore-table slot"};
};

ZTStaticObjects ztStaticObjects;

ZTThreadSlot &ztNumberTableSlot() {
  return ztStaticObjects.numberTableSlot.slot;
}
ZTThreadSlot &ztRestoreTableSlot() {
  return ztStaticObjects.restoreTableSlot.slot;
}
