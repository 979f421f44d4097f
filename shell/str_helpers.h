// In-place helpers over zero-terminated Latin-1 strings.
#pragma once

void Str_StripExtension(char* name);
// Returns a pointer to the existing '.' and leaves the name alone, or appends `extension`
// (which carries its own '.') and returns null. The buffer must hold the longer name.
char* Str_DefaultExtension(char* name, const char* extension);
void Str_ToUpper(char* text);
void Str_ToLower(char* text);
void Str_Capitalize(char* text);
void Str_TitleCase(char* text);
