// Proximity sounds and walk lists of props.
#pragma once

struct GOBJ;

// Remove every entry of the object from the prop sound list and the prop walk list.
void PropSounds_RemoveObject(GOBJ* obj);
void PropWalk_RemoveObject(GOBJ* obj);
