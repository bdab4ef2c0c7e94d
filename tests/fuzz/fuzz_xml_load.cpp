// The document loader on any bytes: it reads every element it finds, never
// stalls (each ReadNext takes at least one character until the end), and its
// typed getters either convert or throw their own error.

#include "tests/fuzz/FuzzSupport.h"
#include "xml/XmlLoad.h"

using namespace velkor;
using fuzz::Check;

namespace {

// Element names the documents use, typed as the readers read them.
void ReadValues(const CXmlLoad& loader) {
    QString text;
    double number = 0;
    std::int32_t whole = 0;
    std::int16_t small = 0;
    loader.GetString(u"Name", text);
    loader.GetDouble(u"Request_Flow", number);
    try {
        loader.GetInt(u"Valve_Index", whole);
    } catch (const TXmlConversionError& e) {
        Check(!e.Message().isEmpty(), "a conversion error explains itself");
    }
    try {
        loader.GetShort(u"State", small);
    } catch (const TXmlConversionError& e) {
        Check(!e.Message().isEmpty(), "a conversion error explains itself");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString path = fuzz::ScratchPath("document.xml");
    fuzz::WriteScratchFile(path, fuzz::InputBytes(data, size));
    CXmlLoad loader;
    Check(loader.Open(path), "the loader opens a readable file");
    loader.CheckHeader();
    // Every element needs at least one character of the file.
    const std::size_t limit = size + 2;
    std::size_t reads = 0;
    while (!loader.AtEnd()) {
        Check(++reads <= limit, "the loader reaches the end of its input");
        loader.ReadNext();
        ReadValues(loader);
    }
    const std::int32_t depth = loader.Depth;
    Check(loader.ReadNext() == depth && loader.ElementName.isEmpty(),
          "reading at the end returns at once with no element");
    loader.Close();
    return 0;
}
