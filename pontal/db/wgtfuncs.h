/* The per-kind record functions: DbAdd<Kind> makes and logs a record and
 * returns its Entno; DbReAdd<Kind> refills one; DbFree<Kind> releases what a
 * record owns (mode 1 also unlinks the slot); DbMove<Kind> runs the box
 * through TransScaleWgt; DbCopy<Kind> copies one entity under a new parent;
 * DbPrt<Kind> prints its debug line. The environment comes first and the
 * standard environment last; boxes are four signed 16-bit values; a null or
 * empty text means none. Ownership rules are in wgtrecs.h. */
#ifndef PONTAL_DB_WGTFUNCS_H
#define PONTAL_DB_WGTFUNCS_H

#include <stdint.h>

#include "pontal/db/wgtrecs.h"

PONTAL_BEGIN_DECLS

/* Windows and containers. */
PONTAL_API Entno DbAddWindow(int32_t env, Entno parent, const ResBox *box, const char *name, StringRecord *label,
                             uint32_t winParts, uint16_t mode, const int16_t *minExtent, const uint32_t *gdaGdxGdy,
                             uint16_t options, uint16_t cwn, const char *icon, uint16_t userFlags, const StdEnv *std);
PONTAL_API void DbReAddWindow(int32_t env, Entno slot, const ResBox *box, const char *name, StringRecord *label,
                              uint32_t winParts, uint16_t mode, const int16_t *minExtent,
                              const uint32_t *gdaGdxGdy, uint16_t options, uint16_t cwn, const char *icon,
                              uint16_t userFlags);
PONTAL_API void DbFreeWindow(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbMoveWindow(int32_t env, Entno slot);
PONTAL_API Entno DbCopyWindow(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtWindow(int32_t env, Entno slot);

PONTAL_API Entno DbAddPanel(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                            StringRecord *label, uint8_t mode, uint16_t justification, uint8_t flags,
                            const StdEnv *std);
PONTAL_API void DbReAddPanel(int32_t env, Entno slot, const ResBox *box, const char *name, StringRecord *label,
                             uint8_t mode, uint16_t justification, uint8_t flags);
PONTAL_API void DbFreePanel(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbMovePanel(int32_t env, Entno slot);
PONTAL_API Entno DbCopyPanel(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtPanel(int32_t env, Entno slot);

PONTAL_API Entno DbAddSPanl(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                            uint16_t scrollFlags, const int16_t *workExtent, uint8_t flags, const StdEnv *std);
PONTAL_API void DbReAddSPanl(int32_t env, Entno slot, const ResBox *box, const char *name, uint16_t scrollFlags,
                             const int16_t *workExtent, uint8_t flags);
PONTAL_API void DbFreeSPanl(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbMoveSPanl(int32_t env, Entno slot);
PONTAL_API Entno DbCopySPanl(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtSPanl(int32_t env, Entno slot);

PONTAL_API Entno DbAddPropertySheet(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                                    uint8_t flags, const StdEnv *std);
PONTAL_API void DbReAddPropertySheet(int32_t env, Entno slot, const ResBox *box, const char *name, uint8_t flags);
PONTAL_API void DbFreePropertySheet(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbMovePropertySheet(int32_t env, Entno slot);
PONTAL_API Entno DbCopyPropertySheet(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtPropertySheet(int32_t env, Entno slot);

PONTAL_API Entno DbAddPropertyPage(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                                   uint8_t flags, int32_t position, const StdEnv *std);
PONTAL_API void DbReAddPropertyPage(int32_t env, Entno slot, const ResBox *box, const char *name, uint8_t flags);
PONTAL_API void DbFreePropertyPage(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API Entno DbCopyPropertyPage(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtPropertyPage(int32_t env, Entno slot);

PONTAL_API Entno DbAddPropertyPageTab(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                                      const char *icon, Entno page, StringRecord *label, uint16_t justification,
                                      uint8_t flags, int32_t position, const StdEnv *std);
PONTAL_API void DbReAddPropertyPageTab(int32_t env, Entno slot, const ResBox *box, const char *name,
                                       const char *icon, Entno page, StringRecord *label, uint16_t justification,
                                       uint8_t flags);
PONTAL_API void DbFreePropertyPageTab(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API Entno DbCopyPropertyPageTab(int32_t env, Entno source, Entno newParent, Entno newPage);
PONTAL_API void DbPrtPropertyPageTab(int32_t env, Entno slot);

PONTAL_API Entno DbAddPropertyPageShift(int32_t env, Entno window, Entno parent, const ResBox *box,
                                        const char *name, uint32_t direction, const StdEnv *std);
PONTAL_API void DbFreePropertyPageShift(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API Entno DbCopyPropertyPageShift(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtPropertyPageShift(int32_t env, Entno slot);

PONTAL_API Entno DbAddSplitter(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                               const StdEnv *std);
PONTAL_API void DbFreeSplitter(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API Entno DbCopySplitter(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtSplitter(int32_t env, Entno slot);
PONTAL_API Entno DbAddDockServer(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                                 const StdEnv *std);
PONTAL_API void DbFreeDockServer(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API Entno DbCopyDockServer(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtDockServer(int32_t env, Entno slot);
PONTAL_API Entno DbAddToolbar(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                              const StdEnv *std);
PONTAL_API void DbFreeToolbar(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API Entno DbCopyToolbar(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtToolbar(int32_t env, Entno slot);

/* Controls. */
PONTAL_API Entno DbAddTextButton(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                                 StringRecord *label, const char *icon, uint16_t mode, Array *keyElements,
                                 uint32_t defCancel, uint32_t helpFlag, const StdEnv *std);
PONTAL_API void DbReAddTextButton(int32_t env, Entno slot, const ResBox *box, const char *name, StringRecord *label,
                                  const char *icon, uint16_t mode, Array *keyElements, uint32_t defCancel,
                                  uint32_t helpFlag);
PONTAL_API void DbFreeTextButton(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbMoveTextButton(int32_t env, Entno slot);
PONTAL_API Entno DbCopyTextButton(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtTextButton(int32_t env, Entno slot);

PONTAL_API Entno DbAddTextArea(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                               StringRecord *label, uint16_t justification, const StdEnv *std);
PONTAL_API void DbReAddTextArea(int32_t env, Entno slot, const ResBox *box, const char *name, StringRecord *label,
                                uint16_t justification);
PONTAL_API void DbFreeTextArea(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbMoveTextArea(int32_t env, Entno slot);
PONTAL_API Entno DbCopyTextArea(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtTextArea(int32_t env, Entno slot);

PONTAL_API Entno DbAddTextEdit(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                               const char *text, uint16_t scrollFlags, uint16_t options, uint32_t maxLength,
                               uint16_t justification, uint32_t userFlags, const StdEnv *std);
PONTAL_API void DbReAddTextEdit(int32_t env, Entno slot, const ResBox *box, const char *name, const char *text,
                                uint16_t scrollFlags, uint16_t options, uint32_t maxLength, uint16_t justification,
                                uint32_t userFlags);
PONTAL_API void DbFreeTextEdit(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbMoveTextEdit(int32_t env, Entno slot);
PONTAL_API Entno DbCopyTextEdit(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtTextEdit(int32_t env, Entno slot);

PONTAL_API Entno DbAddListBox(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                              Entno set, uint32_t type, uint16_t rows, uint16_t columns, uint16_t scrollFlags,
                              uint16_t selectionMode, uint32_t cpn, uint32_t hsl, uint32_t keyboardFocusBox,
                              const int16_t *hexHey, Array *scl, Array *columnWidths, Array *columnJustifications,
                              uint32_t rht, uint32_t userFlags, const StdEnv *std);
PONTAL_API void DbReAddListBox(int32_t env, Entno slot, const ResBox *box, const char *name, Entno set,
                               uint32_t type, uint16_t rows, uint16_t columns, uint16_t scrollFlags,
                               uint16_t selectionMode, uint32_t cpn, uint32_t hsl, uint32_t keyboardFocusBox,
                               const int16_t *hexHey, Array *scl, Array *columnWidths,
                               Array *columnJustifications, uint32_t rht, uint32_t userFlags);
PONTAL_API void DbFreeListBox(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbMoveListBox(int32_t env, Entno slot);
PONTAL_API Entno DbCopyListBox(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtListBox(int32_t env, Entno slot);

PONTAL_API Entno DbAddScrollBar(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                                uint32_t minimum, uint32_t maximum, uint32_t thumbSize, uint32_t step, uint32_t thc,
                                uint32_t bdc, const StdEnv *std);
PONTAL_API void DbReAddScrollBar(int32_t env, Entno slot, const ResBox *box, const char *name, uint32_t minimum,
                                 uint32_t maximum, uint32_t thumbSize, uint32_t step, uint32_t thc, uint32_t bdc);
PONTAL_API void DbFreeScrollBar(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbMoveScrollBar(int32_t env, Entno slot);
PONTAL_API Entno DbCopyScrollBar(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtScrollBar(int32_t env, Entno slot);

PONTAL_API Entno DbAddMenuRoot(int32_t env, Entno window, Entno parent, const char *name, uint16_t type, Entno set,
                               const StdEnv *std);
PONTAL_API void DbFreeMenuRoot(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API Entno DbCopyMenuRoot(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtMenuRoot(int32_t env, Entno slot);

PONTAL_API Entno DbAddChoiceBox(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                                const char *text, uint16_t style, Entno set, uint16_t maxEntries,
                                uint32_t maxLength, uint32_t userFlags, uint32_t type, uint32_t minimum,
                                uint32_t maximum, uint32_t value, uint32_t step, const StdEnv *std);
PONTAL_API void DbReAddChoiceBox(int32_t env, Entno slot, const ResBox *box, const char *name, const char *text,
                                 uint16_t style, Entno set, uint16_t maxEntries, uint32_t maxLength,
                                 uint32_t userFlags, uint32_t type, uint32_t minimum, uint32_t maximum,
                                 uint32_t value, uint32_t step);
PONTAL_API void DbFreeChoiceBox(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbMoveChoiceBox(int32_t env, Entno slot);
PONTAL_API Entno DbCopyChoiceBox(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtChoiceBox(int32_t env, Entno slot);

PONTAL_API Entno DbAddSlider(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                             uint16_t orientation, uint16_t options, uint32_t thc, const uint32_t *range,
                             const StdEnv *std);
PONTAL_API void DbReAddSlider(int32_t env, Entno slot, const ResBox *box, const char *name, uint16_t orientation,
                              uint16_t options, uint32_t thc, const uint32_t *range);
PONTAL_API void DbFreeSlider(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbMoveSlider(int32_t env, Entno slot);
PONTAL_API Entno DbCopySlider(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtSlider(int32_t env, Entno slot);

PONTAL_API Entno DbAddIconArea(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                               const char *icon, uint8_t flags, const StdEnv *std);
PONTAL_API void DbReAddIconArea(int32_t env, Entno slot, const ResBox *box, const char *name, const char *icon);
PONTAL_API void DbFreeIconArea(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbMoveIconArea(int32_t env, Entno slot);
PONTAL_API Entno DbCopyIconArea(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtIconArea(int32_t env, Entno slot);

PONTAL_API Entno DbAddDrawArea(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                               const StdEnv *std);
PONTAL_API void DbReAddDrawArea(int32_t env, Entno slot, const ResBox *box, const char *name);
PONTAL_API void DbFreeDrawArea(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbMoveDrawArea(int32_t env, Entno slot);
PONTAL_API Entno DbCopyDrawArea(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtDrawArea(int32_t env, Entno slot);

PONTAL_API Entno DbAddPUMenu(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                             const StdEnv *std);
PONTAL_API void DbFreePUMenu(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API Entno DbCopyPUMenu(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtPUMenu(int32_t env, Entno slot);

PONTAL_API Entno DbAddTreeView(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                               const StdEnv *std);
PONTAL_API void DbFreeTreeView(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API Entno DbCopyTreeView(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtTreeView(int32_t env, Entno slot);

/* QV menu entities. */
PONTAL_API Entno DbAddQVMenuArea(int32_t env, Entno window, Entno parent, const ResBox *box, const char *name,
                                 uint8_t layout, uint8_t mode, uint32_t itemWidth, uint32_t separation,
                                 int32_t position, const StdEnv *std);
PONTAL_API void DbReAddQVMenuArea(int32_t env, Entno slot, const ResBox *box, const char *name, uint8_t layout,
                                  uint8_t mode, uint32_t itemWidth, uint32_t separation);
PONTAL_API void DbFreeQVMenuArea(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbPrtQVMenuArea(int32_t env, Entno slot);

PONTAL_API Entno DbAddQVFunc(int32_t env, Entno window, Entno parent, const char *name, StringRecord *label,
                             StringRecord *label2, const char *icon, const char *icon2, int32_t position,
                             const StdEnv *std);
PONTAL_API void DbReAddQVFunc(int32_t env, Entno slot, const char *name, StringRecord *label,
                              StringRecord *label2, const char *icon, const char *icon2);
PONTAL_API void DbFreeQVFunc(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbPrtQVFunc(int32_t env, Entno slot);

PONTAL_API Entno DbAddQVBlock(int32_t env, Entno window, Entno parent, const char *name, const char *comment,
                              const char *definition, int32_t position, const StdEnv *std);
PONTAL_API void DbReAddQVBlock(int32_t env, Entno window, Entno slot, const char *name, const char *comment,
                               const char *definition);
PONTAL_API void DbFreeQVBlock(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbPrtQVBlock(int32_t env, Entno slot);

PONTAL_API Entno DbAddQVMenuGroup(int32_t env, Entno window, Entno parent, const char *name, const char *comment,
                                  uint32_t dpu, int32_t position, const StdEnv *std);
PONTAL_API void DbReAddQVMenuGroup(int32_t env, Entno slot, const char *name, const char *comment, uint32_t dpu);
PONTAL_API void DbFreeQVMenuGroup(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbPrtQVMenuGroup(int32_t env, Entno slot);

PONTAL_API Entno DbAddQVMenu(int32_t env, Entno window, Entno parent, const char *name, const char *comment,
                             uint32_t ard, uint32_t value, uint32_t type, uint32_t lpr, uint32_t dit,
                             int32_t position, const StdEnv *std);
PONTAL_API void DbReAddQVMenu(int32_t env, Entno slot, const char *name, const char *comment, uint32_t ard,
                              uint32_t value, uint32_t type, uint32_t lpr, uint32_t dit);
PONTAL_API int32_t DbQVMenuSetPosition(int32_t env, Entno group);
PONTAL_API void DbFreeQVMenu(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbPrtQVMenu(int32_t env, Entno slot);

PONTAL_API Entno DbAddQVMenuItem(int32_t env, Entno window, Entno parent, const char *name, StringRecord *label,
                                 uint32_t value, int32_t position, const StdEnv *std);
PONTAL_API void DbReAddQVMenuItem(int32_t env, Entno slot, const char *name, StringRecord *label, uint32_t value);
PONTAL_API void DbFreeQVMenuItem(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbPrtQVMenuItem(int32_t env, Entno slot);

PONTAL_API Entno DbAddQVLevel(int32_t env, Entno window, Entno parent, const char *name, uint32_t gid, uint32_t mid,
                              uint32_t iid, uint32_t mnv, uint32_t itv, int32_t position, const StdEnv *std);
PONTAL_API void DbReAddQVLevel(int32_t env, Entno slot, const char *name, uint32_t gid, uint32_t mid, uint32_t iid,
                               uint32_t mnv, uint32_t itv);
PONTAL_API void DbFreeQVLevel(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbPrtQVLevel(int32_t env, Entno slot);

PONTAL_API Entno DbAddQVMessage(int32_t env, Entno window, Entno parent, const char *name, StringRecord *label,
                                uint32_t pos, uint32_t format, uint32_t field, uint32_t type, int32_t position,
                                const StdEnv *std);
PONTAL_API void DbFreeQVMessage(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbPrtQVMessage(int32_t env, Entno slot);

PONTAL_API Entno DbAddQVSysBlock(int32_t env, Entno window, Entno parent, const char *name, int32_t position,
                                 const StdEnv *std);
PONTAL_API void DbReAddQVSysBlock(int32_t env, Entno slot, const char *name);
PONTAL_API void DbFreeQVSysBlock(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API void DbPrtQVSysBlock(int32_t env, Entno slot);

/* Menu items and separators (sets are in sets.h). */
PONTAL_API Entno DbAddMenuItem(int32_t env, Entno window, Entno parent, const char *name, uint8_t flags,
                               StringRecord *label, uint16_t checkState, uint16_t checkMarkKind,
                               uint16_t fourthWord, uint16_t keyElement, uint16_t accelKey, uint16_t accelMods,
                               StringRecord *accelLabel, StringRecord *achLabel, const char *icon,
                               const StdEnv *std);
PONTAL_API void DbFreeMenuItem(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API Entno DbCopyMenuItem(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtMenuItem(int32_t env, Entno slot);

PONTAL_API Entno DbAddMSep(int32_t env, Entno window, Entno parent, const char *name, uint8_t flags,
                           uint16_t style, const StdEnv *std);
PONTAL_API void DbFreeMSep(int32_t env, Entno slot, uint16_t mode, void *record);
PONTAL_API Entno DbCopyMSep(int32_t env, Entno source, Entno newParent);
PONTAL_API void DbPrtMSep(int32_t env, Entno slot);

PONTAL_END_DECLS

/* Not exported: the shift button's move. */
void DbMovePropertyPageShift(int32_t env, Entno slot);

#endif
