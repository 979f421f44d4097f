// Savegames ".svg": the save list's read of an entry, the whole check a load makes, and the
// unpacking of the world archive of a file that passes it (work files and mask files
// written in the scratch folder).
#include <memory>
#include <string>
#include <vector>

#include "platform/sys/files.h"
#include "screens/savegame_file.h"
#include "screens/world_archive.h"
#include "shell/game_loop.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr char kInput[] = "Save/fuzz.svg";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({kInput, "maps/fuzz.map"});
    plat::CreateFolder("Save");  // not in the demo tree
    fuzz::WriteInput(kInput, data, size);
    return fuzz::RunInput(
        [] {
            SaveInfo info{};
            if (SaveGame_ReadInfo(kInput, &info)) SaveInfo_Free(&info);
            std::vector<uint8_t> bytes;
            if (!plat::ReadWholeFile(kInput, &bytes)) return;
            auto save = std::make_unique<SaveGameParsed>();
            std::string why;
            if (SaveGame_Parse(bytes, save.get(), &why))
                WorldArchive_Read(bytes.data() + save->archiveOffset, save->archiveSize);
        },
        [] {
            DeleteWorkFiles(0);
            for (const std::string& name : plat::FindFiles("maps", "*.map")) plat::DeleteFile(("maps/" + name).c_str());
            plat::DeleteFile("ROSTER.SAV");
        });
}
