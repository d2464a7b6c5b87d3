// The container classes: collectables and their class ids, collections
// (linked lists, hash tables, sets), reference-counted strings, the factory
// and object-graph persistence on binary files and virtual streams.
#ifndef ZT_ZTSTORE_H
#define ZT_ZTSTORE_H

#include "zt/ztcollbase.h"
#include "zt/ztcollect.h"
#include "zt/ztcstring.h"
#include "zt/ztfactory.h"
#include "zt/zthash.h"
#include "zt/ztlist.h"
#include "zt/ztlistengine.h"
#include "zt/ztlock.h"
#include "zt/ztmsg.h"
#include "zt/ztpersist.h"
#include "zt/ztstatics.h"
#include "zt/ztstream.h"

#endif
