// The named value tables as data, and UIP_GetResValsInfo that hands them out
// by selector. The one-time filling of the cursor and font objects lives in
// resinit.cpp; colour pixels are made by the native side on first use.
#include "pontal/db/resvals.h"

#include <iterator>

namespace {

constexpr ResVal Colour(uint32_t id, uint32_t r, uint32_t g, uint32_t b) {
  return ResVal{id, nullptr, 0, nullptr, 0, 0, r, g, b};
}
constexpr ResVal Value(uint32_t id, uint32_t value) {
  return ResVal{id, nullptr, 0, nullptr, 0, value, 0, 0, 0};
}
constexpr ResVal Keyword(uint32_t id, const char *keyword, uint32_t value) {
  return ResVal{id, nullptr, 0, keyword, 0, value, 0, 0, 0};
}
constexpr ResVal Named(const char *name, const char *keyword, uint32_t value) {
  return ResVal{0, name, 0, keyword, 0, value, 0, 0, 0};
}

ResVal gColours[] = {
    Colour(10000, 0, 0, 0),
    Colour(10001, 67, 183, 186),
    Colour(10002, 0, 0, 0),
    Colour(10003, 0, 0, 255),
    Colour(10004, 121, 49, 223),
    Colour(10005, 152, 5, 23),
    Colour(10006, 87, 134, 147),
    Colour(10007, 247, 101, 65),
    Colour(10008, 21, 27, 141),
    Colour(10009, 0, 255, 255),
    Colour(10010, 37, 65, 23),
    Colour(10011, 74, 65, 23),
    Colour(10012, 125, 27, 126),
    Colour(10013, 43, 56, 86),
    Colour(10014, 37, 56, 60),
    Colour(10015, 59, 156, 156),
    Colour(10016, 70, 62, 65),
    Colour(10017, 128, 5, 23),
    Colour(10018, 78, 146, 88),
    Colour(10019, 212, 160, 23),
    Colour(10020, 237, 218, 116),
    Colour(10021, 192, 192, 192),
    Colour(10022, 0, 255, 0),
    Colour(10023, 177, 251, 23),
    Colour(10024, 94, 34, 23),
    Colour(10025, 0, 0, 0),
    Colour(10026, 173, 169, 110),
    Colour(10027, 173, 223, 255),
    Colour(10028, 160, 159, 157),
    Colour(10029, 249, 167, 176),
    Colour(10030, 114, 143, 206),
    Colour(10031, 255, 0, 255),
    Colour(10032, 129, 5, 65),
    Colour(10033, 52, 135, 129),
    Colour(10034, 21, 45, 198),
    Colour(10035, 52, 114, 53),
    Colour(10036, 204, 185, 84),
    Colour(10037, 176, 72, 181),
    Colour(10038, 48, 103, 84),
    Colour(10039, 94, 90, 128),
    Colour(10040, 52, 128, 23),
    Colour(10041, 72, 204, 205),
    Colour(10042, 202, 34, 107),
    Colour(10043, 21, 27, 84),
    Colour(10044, 21, 5, 103),
    Colour(10045, 21, 5, 103),
    Colour(10046, 248, 122, 23),
    Colour(10047, 246, 56, 23),
    Colour(10048, 229, 125, 237),
    Colour(10049, 121, 216, 103),
    Colour(10050, 250, 175, 190),
    Colour(10051, 185, 59, 143),
    Colour(10052, 255, 0, 0),
    Colour(10053, 225, 139, 107),
    Colour(10054, 78, 137, 117),
    Colour(10055, 138, 65, 23),
    Colour(10056, 102, 152, 255),
    Colour(10057, 115, 124, 161),
    Colour(10058, 72, 99, 160),
    Colour(10059, 216, 175, 121),
    Colour(10060, 210, 185, 211),
    Colour(10061, 21, 5, 23),
    Colour(10062, 67, 198, 219),
    Colour(10063, 105, 101, 101),
    Colour(10064, 141, 56, 201),
    Colour(10065, 233, 53, 138),
    Colour(10066, 243, 218, 169),
    Colour(10067, 255, 255, 255),
    Colour(10068, 255, 255, 0),
    Colour(10069, 82, 208, 23),};

ResVal gPatterns[] = {Value(10200, 0), Value(10201, 1), Value(10202, 2), Value(10203, 3),
                      Value(10204, 4), Value(10205, 5), Value(10206, 6), Value(10207, 7)};

// Row 0 stands for "no cursor"; resinit.cpp loads the system cursors into
// the object fields of rows 1 to 18.
ResVal gCursors[] = {
    Named(nullptr, nullptr, 0),
    Named("Curs.DefArrow", nullptr, 0),
    Named("Curs.HourGlass", nullptr, 0),
    Named("Curs.Cross", nullptr, 0),
    Named("Curs.ArrowLeft", nullptr, 0),
    Named("Curs.ArrowRight", nullptr, 0),
    Named("Curs.ArrowUp", nullptr, 0),
    Named("Curs.ArrowDown", nullptr, 0),
    Named("Curs.ThinCross", nullptr, 0),
    Named("Curs.MoveAny", nullptr, 0),
    Named("Curs.SizeBotLeft", nullptr, 0),
    Named("Curs.SizeBotRight", nullptr, 0),
    Named("Curs.SizeTopLeft", nullptr, 0),
    Named("Curs.SizeTopRight", nullptr, 0),
    Named("Curs.SizeRight", nullptr, 0),
    Named("Curs.SizeBottom", nullptr, 0),
    Named("Curs.SizeTop", nullptr, 0),
    Named("Curs.SizeLeft", nullptr, 0),
    Named("Curs.No", nullptr, 0),
};

// Names and fonts are filled by UIP_CreateNamedFonts from the font templates.
ResVal gFonts[] = {Value(13700, 0), Value(13701, 0), Value(13702, 0), Value(13703, 0),
                   Value(13704, 0), Value(13705, 0), Value(13706, 0), Value(13707, 0),
                   Value(13708, 0), Value(13709, 0), Value(13710, 0), Value(13711, 0)};

ResVal gSel5[] = {Value(10300, 1),  Value(10301, 2),  Value(10302, 3),  Value(10303, 0),
                  Value(10304, 8),  Value(10305, 9),  Value(10306, 10), Value(10307, 11),
                  Value(10308, 4),  Value(10309, 5),  Value(10310, 6),  Value(10311, 7),
                  Value(10312, 12), Value(10313, 13), Value(10314, 14), Value(10315, 15)};
ResVal gSel6[] = {Keyword(10400, "KLt", 1), Keyword(10401, "KRt", 2),  Keyword(10402, "KWd", 4),
                  Keyword(10403, "KTp", 16), Keyword(10404, "KBt", 32), Keyword(10405, "KHt", 64)};
ResVal gSel8[] = {Value(10500, 0), Value(10501, 1), Value(10502, 2)};
ResVal gButtonModes[] = {Value(10600, 0), Value(10601, 1), Value(10602, 2)};
ResVal gChoiceStyles[] = {Value(10700, 3), Value(10701, 3), Value(10702, 1),
                          Value(10703, 3), Value(10704, 2), Value(10705, 255)};
ResVal gSel11[] = {Named("Single Horz.", nullptr, 2048), Named("Double Horz.", nullptr, 2048),
                   Named("Invis. Vert.", nullptr, 2048), Named("Single Vert.", nullptr, 2048),
                   Named("Double Vert.", nullptr, 2048)};
ResVal gCheckMarks[] = {Value(10900, 0), Value(10901, 1), Value(10902, 2)};
ResVal gWindowOptions[] = {Keyword(11000, "Top", 0), Keyword(11001, "AbPt", 1), Keyword(11002, "MDI", 2)};
ResVal gSel14[] = {Keyword(11100, "Sing", 1), Keyword(11101, "Out", 2), Keyword(11102, "Spac", 4),
                   Keyword(11103, "Pass", 8), Keyword(11104, "NoSc", 128)};
ResVal gSel15[] = {Keyword(11200, "Horz", 1), Keyword(11201, "Vert", 4)};
ResVal gSel16[] = {Keyword(11300, "Lt", 1),  Keyword(11301, "Rt", 2),  Keyword(11302, "HCen", 4),
                   Keyword(11303, "Top", 16), Keyword(11304, "Bot", 32), Keyword(11305, "VCen", 64)};
ResVal gSel17[] = {Keyword(11400, "Lt", 1), Keyword(11401, "Rt", 2), Keyword(11402, "HCen", 4)};
ResVal gSel18[] = {Keyword(11600, "Horz", 0), Keyword(11601, "Vert", 1)};
ResVal gSel19[] = {Keyword(11700, "Lt", 1), Keyword(11701, "HCen", 4)};
ResVal gSel20[] = {Keyword(11800, "DisMov", 1)};
ResVal gSel21[] = {Keyword(11900, "Upper", 1), Keyword(11901, "NoNLS", 2), Keyword(11902, "NoEcho", 4)};
ResVal gSel22[] = {Keyword(12000, "Upper", 1)};
ResVal gSel23[] = {Keyword(12100, "Si", 1), Keyword(12101, "Ti", 2),  Keyword(12102, "Cl", 4),
                   Keyword(12103, "Ic", 8), Keyword(12104, "Gr", 16), Keyword(12105, "Rz", 32)};
ResVal gSel24[] = {Keyword(12200, "Inv", 0), Keyword(12201, "Vis", 1)};
ResVal gSel25[] = {Keyword(12300, "Sel", 1), Keyword(12301, "USel", 0)};
ResVal gSel26[] = {Keyword(12400, "Act", 1), Keyword(12401, "Inac", 0)};
ResVal gSel27[] = {Keyword(12500, "Ena", 1), Keyword(12501, "Disab", 0)};
ResVal gSel28[] = {Keyword(12600, "Chk", 1), Keyword(12601, "Unchk", 0)};
ResVal gSel29[] = {Keyword(12700, "Show", 0), Keyword(12701, "No Show", 1)};
ResVal gSel30[] = {Keyword(12800, "Ext", 1),    Keyword(12801, "ExtShift", 2),
                   Keyword(12802, "SelRow", 4), Keyword(12803, "SelCol", 8),
                   Keyword(0, "SelRect", 0),    Keyword(0, "SelConfineCol", 8),
                   Keyword(0, "SelConfineRow", 4)};
ResVal gSel31[] = {Named("Output Only", "OO", 0), Named("Step Buttons", "StBt", 0),
                   Named("Anchors", "Anc", 0),    Named("Scale 1", "Sc1", 0),
                   Named("Scale 2", "Sc2", 0),    Named("Read Out 1", "RO1", 0),
                   Named("Read Out 2", "RO2", 0), Named("Detents", "Det", 0)};
ResVal gSel32[] = {Keyword(12900, "Vertical", 4), Keyword(12901, "Horizontal", 1)};
// No key, Escape (virtual-key 27), then F1 to F12 (112 to 123); the first two
// rows after the first share a display name.
ResVal gSel33[] = {Value(13400, 0),   Value(13401, 0),   Value(13401, 0),   Value(13402, 27),
                   Value(13403, 112), Value(13404, 113), Value(13405, 114), Value(13406, 115),
                   Value(13407, 116), Value(13408, 117), Value(13409, 118), Value(13410, 119),
                   Value(13411, 120), Value(13412, 121), Value(13413, 122), Value(13414, 123)};
ResVal gSel34[] = {Keyword(13500, "None", 0), Keyword(13501, "Shift", 4), Keyword(13502, "Ctrl", 2),
                   Keyword(13503, "Alt", 1)};
ResVal gSel35[] = {Value(13000, 0), Value(13001, 0)};
ResVal gSel36[] = {Keyword(13100, "Text", 0), Keyword(13101, "Owner", 1)};
ResVal gSel37[] = {Value(13300, 1), Value(13301, 0)};
ResVal gSel38[] = {Keyword(13200, "IgnBl", 1)};
ResVal gSel39[] = {Keyword(11500, "Lt", 1), Keyword(11501, "Rt", 2), Keyword(11502, "Cen", 4)};
ResVal gSel40[] = {Value(10800, 0), Value(10801, 1)};

struct TableRef {
  ResVal *rows;
  int32_t count;
};

template <size_t N>
constexpr TableRef Ref(ResVal (&rows)[N]) {
  return TableRef{rows, static_cast<int32_t>(N)};
}

// Indexed by selector; 0 and 7 name no table.
const TableRef kTables[RESVALS_LAST_SELECTOR + 1] = {
    {nullptr, 0},         Ref(gColours),      Ref(gPatterns), Ref(gCursors),     Ref(gFonts),
    Ref(gSel5),           Ref(gSel6),         {nullptr, 0},   Ref(gSel8),        Ref(gButtonModes),
    Ref(gChoiceStyles),   Ref(gSel11),        Ref(gCheckMarks), Ref(gWindowOptions), Ref(gSel14),
    Ref(gSel15),          Ref(gSel16),        Ref(gSel17),    Ref(gSel18),       Ref(gSel19),
    Ref(gSel20),          Ref(gSel21),        Ref(gSel22),    Ref(gSel23),       Ref(gSel24),
    Ref(gSel25),          Ref(gSel26),        Ref(gSel27),    Ref(gSel28),       Ref(gSel29),
    Ref(gSel30),          Ref(gSel31),        Ref(gSel32),    Ref(gSel33),       Ref(gSel34),
    Ref(gSel35),          Ref(gSel36),        Ref(gSel37),    Ref(gSel38),       Ref(gSel39),
    Ref(gSel40),
};

}  // namespace

int32_t UIP_GetResValsInfo(int32_t selector, ResVal **table, int32_t *count) {
  if (count != nullptr) *count = 0;
  if (selector < 1 || selector > RESVALS_LAST_SELECTOR) return 0;
  const TableRef &ref = kTables[selector];
  if (ref.rows == nullptr) return 0;
  if (table != nullptr) *table = ref.rows;
  if (count != nullptr) *count = ref.count;
  return 0;
}
