// The drawing layer's calls that the layers below it make: the list box's
// drawing canvas (the back end) and the printer's palette (the object
// interface). Neither includes a drawing header: the start-up wiring
// registers the drawing layer's functions once when the library is loaded
// (pontal/start/uistart.cpp). Every slot is filled then.
#ifndef PONTAL_WIN32_W32DRAWOPS_H
#define PONTAL_WIN32_W32DRAWOPS_H

#include <cstdint>

#include "platform/windef.h"
#include "pontal/uidsp.h"

struct W32DrawOps {
  AttributePacket *(*CreateAttributePacketEx)(int32_t deviceType, void *params);
  int32_t (*DestroyAttributePacket)(AttributePacket *packet);
  DrawingCanvas *(*OpenDrawingCanvas)(intptr_t object, AttributePacket *packet);
  int32_t (*CloseDrawingCanvas)(intptr_t object, AttributePacket *packet);
  int32_t (*GetMSWPalette)(uint32_t ignored, HPALETTE *palette);
};

// The table the start-up wiring registered (every slot null before).
const W32DrawOps &W32Draw();
// Makes ops the table (ops outlives the library); the start-up wiring only.
void W32RegisterDrawOps(const W32DrawOps *ops);

#endif
