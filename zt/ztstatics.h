// The container classes' static objects, made before the program's main
// function runs and ended at exit, in one fixed order:
//   1. registration of ZTDlistCollectables   2. of ZTCollectable
//   3. of ZTSlistCollectables                4. exit routine of the factory lock
//   5. exit routine of the factory-pointer lock
//   6. exit routine of the string lock
//   7. registrations of ZTIdentitySet, ZTSet, ZTHashTable
//   8. the thread slot of the number table, then of the restore table
// Their exit routines run in the reverse order; the factory is destroyed
// when the ZTDlistCollectables registration is removed last.
//
// They live in one object file that every program linking the library
// carries whole (a static library's unreferenced members would be dropped),
// as the object ztStaticObjects.
#ifndef ZT_ZTSTATICS_H
#define ZT_ZTSTATICS_H

// Told about each static object once it is made (made = true) and once its
// exit routine has run (made = false), with the object's name. Null, the
// default, tells nobody; set it before the program's static objects are made
// to see all of them.
using ZTStaticObserver = void (*)(const char *object, bool made);
extern ZTStaticObserver ztStaticObserver;

#endif
