/* The public headers compile as C: a C program can include them. */
#include "pontal/uiapi.h"
#include "pontal/uicustom.h"
#include "pontal/uierror.h"
#include "pontal/uiheap.h"
#include "pontal/uihmenu.h"
#include "pontal/uilang.h"
#include "pontal/uilist.h"
#include "pontal/uisplit.h"
#include "pontal/uitree.h"

int pontal_c_headers_compile(void) {
  ErrorList list = {0, 0};
  UI_hash_table table = {0, 0, 0, 0, 0, 0};
  EventRecord record = {{0}};
  CallbackStructure node = {0, 0, 0, 0, 0};
  HMenuItem item;
  TreeItemDesc tree;
  ToolbarManagerSettings settings;
  return (int)(sizeof settings + sizeof(PersistToolbarEntry) + sizeof list + sizeof table + sizeof(Array) + UIT_ERR_NO_CHILDREN + sizeof record + sizeof node +
               UI_CB_ALARM + UI_EV_ALARM + UI_HELP_FOCUS + sizeof item + UI_DRAG_WORDS +
               UI_HELP_VALIDATE_SLOTS + sizeof tree + UI_TREE_CHECK_CHANGED);
}
