// Names of item and prop records for the object reports.
#pragma once

// "" until the record's table is loaded.
const char* ObjectName_Item(int itemRecord);
const char* ObjectName_Prop(int propRecord);
