// The start-up layer's calls that the drawing layer makes: the
// customization services open their own resource file, and resource loading
// lives with environment start-up, above this layer. The drawing layer
// includes no start-up header: the start-up wiring registers the function
// once when the library is loaded (pontal/start/uistart.cpp).
#ifndef PONTAL_DRAW_DRAWSTARTOPS_H
#define PONTAL_DRAW_DRAWSTARTOPS_H

#include <cstdint>

struct DrawStartOps {
  // Loads a resource file by name into the environment; its number, or a
  // negative value when it cannot be read.
  int32_t (*LoadResourceFile)(const char *name);
};

// The table the start-up wiring registered (every slot null before).
const DrawStartOps &DrawStart();
// Makes ops the table (ops outlives the library); the start-up wiring only.
void DrawRegisterStartOps(const DrawStartOps *ops);

#endif
