// Names of item and prop records for the object reports.
#pragma once

// "" for a record outside its table (or a prop record not loaded).
const char* ObjectName_Item(int itemRecord);
const char* ObjectName_Prop(int propRecord);
