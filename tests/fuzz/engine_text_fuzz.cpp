// The engine class library's text readers: the file reader line by line, with a mark
// pushed and popped, and every line through the tokenizer with and without quotes.
#include "engine/ge_file_reader.h"
#include "engine/ge_tokenizer.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start({});
    fuzz::WriteInput("TEXT.TXT", data, size);
    return fuzz::RunInput(
        [] {
            CGeFileReader reader;
            if (reader.Open("TEXT.TXT") != kGeOk) return;
            CGeTokenizer plain, quoted;
            quoted.SetDelimiters(" \t,=;");
            quoted.SetQuotes('"', '"');
            quoted.SetPrintableRange(32, 126);
            int lines = 0;
            while (reader.ReadLine()) {
                if (++lines == 2) reader.PushMark();
                for (CGeTokenizer* t : {&plain, &quoted}) {
                    t->SetText(reader.current.data);
                    t->Tokenize();
                    t->ClearText();
                }
            }
            if (reader.PopMark()) reader.ReadLine();
            reader.Close();
        },
        [] {});
}
