// The bad-object report: what the grid and tile code write to the debug log when an object
// turns up where it cannot be. Indices taken from the tag are checked before use.
#include <cstdio>

#include "creatures/creature_services_bsp.h"
#include "objects/gobj.h"
#include "objects/object_names.h"
#include "shell/debug_log.h"

namespace {

// Indexed directly by ObjTagClass, so the order must follow the class values 0 to 7 shown in the
// texts.
const char* const kClassNames[] = {
    "BADOBJECT_NOTYPE  (0)", "BADOBJECT_MONSTER (1)", "BADOBJECT_ATTACH  (2)", "BADOBJECT_MISSILE (3)",
    "BADOBJECT_PROP    (4)", "BADOBJECT_ITEM    (5)", "BADOBJECT_BSP     (6)", "BADOBJECT_WHEEL   (7)",
};
const char* const kStatusNames[] = {"NO ERROR", "MONSTERINSPACE", "REMOLIST"};

void LogBase(const char* what, int index, const float* p) {
    DebugLog("BADOBJ %s[%d] BASE: %7.2f, %7.2f, %7.2f", what, index, static_cast<double>(p[0]),
             static_cast<double>(p[1]), static_cast<double>(p[2]));
}

// Checks only the upper bound; callers pass the low 16 bits of a tag, which cannot be negative.
const GOBJ* WorldObject(int index) { return index < MAX_WORLDOBJECTS ? gTerrObj[index] : nullptr; }

}  // namespace

void ReportBadObject(const GOBJ* obj, int status, int errorData) {
    // A null object is reported as tag 0, so the first line is still written.
    int32_t tag = obj ? obj->tag : 0;
    ObjTagClass cls = ObjTag_Class(tag);
    const char* statusName = (status >= 0 && status <= 2) ? kStatusNames[status] : "UNKNOWN";
    DebugLog("BAD OBJECT ERROR: Type:%s Err:%s ErrData:%d", kClassNames[cls], statusName, errorData);
    int index = tag & 0xFFFF;
    switch (cls) {
        case OBJCLASS_MONSTER: {
            const char* who = index < 8 ? "PC" : "Monster";
            // The range test must come first: it keeps CreatureRow_InUse from being asked about a
            // row outside the table.
            if (index >= MAX_MONSTER_ROWS || !CreatureRow_InUse(index)) {
                DebugLog("BADOBJ NOTVALID %s[%d]", who, index);
                return;
            }
            const char* name = CreatureRow_Name(index);
            // The name may be null, and a null must not reach %s.
            DebugLog("BADOBJ VALID %s[%d] Name:%s", who, index, name ? name : "MONREC==NULL");
            float pos[3];
            CreatureRow_Position(index, pos);
            DebugLog("BADOBJ MONSTER[%d] WBASE: %7.2f, %7.2f, %7.2f", index, static_cast<double>(pos[0]),
                     static_cast<double>(pos[1]), static_cast<double>(pos[2]));
            return;
        }
        case OBJCLASS_PROP: {
            const GOBJ* prop = WorldObject(index);
            if (!prop) {
                DebugLog("BADOBJ NOTVALID PROP[%d]", index);
                return;
            }
            // gTerrObjRecNo is indexed like gTerrObj, so the check on the object covers this read
            // too.
            DebugLog("BADOBJ VALID PROP[%d] Name:%s", index, ObjectName_Prop(gTerrObjRecNo[index]));
            LogBase("PROP", index, prop->base);
            return;
        }
        case OBJCLASS_ITEM:
        case OBJCLASS_ATTACH:
        case OBJCLASS_MISSILE: {
            // These three classes may have no entry in the world table. Then there is no record
            // name or position to print, but the tag bits are still logged.
            const GOBJ* item = WorldObject(index);
            if (item) DebugLog("BADOBJ TERROBJ ITEM[%d] Name:%s", index, ObjectName_Item(gTerrObjRecNo[index]));
            else DebugLog("BADOBJ NONTERROBJ ITEM[%d]", index);
            if (item) LogBase("ITEM", index, item->base);
            // The bits are tested one by one because the class alone would not show a tag that
            // carries several of them.
            DebugLog("BADOBJ OBJID: %s%s%s", (tag & OBJTAG_ATTACH) ? "ATTACH " : "",
                     (tag & OBJTAG_MISSILE) ? "MISSILE " : "", (tag & OBJTAG_ITEM) ? "ITEM" : "");
            return;
        }
        // Other classes get only the general line written above.
        default: return;
    }
}
