// Feeds arbitrary bytes to the reader of badge layout files, which come from
// a shared data folder: the only outcomes allowed are a layout whose controls
// have sizes of 0 or more within a hundred inches, or an error text.

#include "platform/print/LayoutFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    print::ReportLayout layout;
    QString error;
    print::LayoutFileReport report;
    const bool ok = print::readLayoutXml(bytes, layout, &error, &report);
    if (ok == !error.isEmpty() && !ok)
        std::abort(); // a refusal always says why
    if (ok) {
        if (layout.controls.empty() || layout.sectionHeight < 0 || layout.sectionWidth < 0)
            std::abort();
        for (const print::ReportControl& c : layout.controls) {
            if (c.width < 0 || c.height < 0 || c.width > 144000 || c.height > 144000 || c.left > 144000
                || c.left < -144000 || c.top > 144000 || c.top < -144000)
                std::abort();
            if (!c.picture.isNull() && (c.picture.width() > print::kLayoutPictureMaxSide
                                        || c.picture.height() > print::kLayoutPictureMaxSide))
                std::abort();
            if (c.dataField.startsWith(QLatin1Char('=')))
                std::abort(); // an expression is never kept
        }
    }
    return 0;
}
