/*
 * Holds one bitmap in a QImage, together with a header describing it and two identity numbers.
 * Blank creation and loading both end in adopt, which sets image, header and identities together;
 * CleanUp resets all of them together, so they agree on whether a section exists. Create, Load and
 * LoadPicture empty the object first, so a failure leaves it empty.
 */
#include "Gantro/badges/cDIBSection.h"

#include "platform/ui/Prompt.h"

#include <QImageReader>
#include <QPainter>

#include <atomic>


namespace {

// Identities handed out for device contexts and sections: never 0, never
// reused within a run, so a stale handle is told apart from a live one.
qint32 nextIdentity()
{
    static std::atomic<qint32> next{0};
    qint32 id = ++next;
    if (id <= 0) { // wrapped after two thousand million sections
        next = 1;
        id = 1;
    }
    return id;
}

// Rounds a row up to whole 32-bit words: 10 pixels at 24 bits are 240 bits, (240 + 31) / 32 = 8
// words, so 32 bytes. The product is taken in 64 bits so that a wide row cannot overflow it.
qint32 scanLineBytes(qint32 width, qint32 bitCount)
{
    return static_cast<qint32>(((static_cast<qint64>(width) * bitCount + 31) / 32) * 4);
}

} // namespace

cDIBSection::~cDIBSection()
{
    CleanUp();
}

bool cDIBSection::adopt(QImage image)
{
    if (image.isNull())
        return false;
    image_ = std::move(image);
    header_ = DibInfoHeader{};
    header_.biWidth = image_.width();
    header_.biHeight = image_.height();
    header_.biPlanes = 1;
    header_.biBitCount = image_.format() == QImage::Format_BGR888 ? 24 : 32;
    // Needs width and bit count already set, since BytesPerScanLine reads them from the header.
    header_.biSizeImage = BytesPerScanLine() * header_.biHeight;
    hDC_ = nextIdentity();
    hDib_ = nextIdentity();
    return true;
}

// Does no clean-up itself: on failure hDib is 0 and a section already held stays as it was.
bool cDIBSection::CreateDIB(qint32 /*hdc*/, qint32 width, qint32 height, qint32 channels, qint32& hDib)
{
    hDib = 0;
    if (width <= 0 || height <= 0)
        return false;
    QImage image(width, height, channels == 3 ? QImage::Format_BGR888 : QImage::Format_ARGB32);
    if (image.isNull()) // too large to hold
        return false;
    // A new QImage's pixels are uninitialised until filled.
    image.fill(Qt::black);
    if (!adopt(std::move(image)))
        return false;
    hDib = hDib_;
    return hDib != 0;
}

bool cDIBSection::Create(qint32 width, qint32 height, qint32 channels)
{
    CleanUp();
    qint32 hDib = 0;
    if (!CreateDIB(0, width, height, channels, hDib)) {
        CleanUp();
        return false;
    }
    return true;
}

bool cDIBSection::Load(const QString& fileName)
{
    CleanUp();
    QImageReader reader(fileName);
    // Goes by the file's content, so a bitmap under another extension still loads and another
    // format named .bmp is turned down.
    reader.setDecideFormatFromContent(true);
    QImage loaded;
    if (reader.format() == "bmp")
        loaded = reader.read();
    if (loaded.isNull()) {
        ui::MsgBox(QStringLiteral("Can't load BMP image"), ui::vbOKOnly);
        return false;
    }
    return LoadPicture(loaded);
}

bool cDIBSection::LoadPicture(const QImage& picture)
{
    CleanUp();
    if (picture.isNull())
        return false;
    if (!adopt(picture.convertToFormat(QImage::Format_BGR888))) {
        CleanUp();
        return false;
    }
    return true;
}

qint32 cDIBSection::BytesPerScanLine() const
{
    return scanLineBytes(header_.biWidth, header_.biBitCount);
}

void cDIBSection::PaintPicture(QPaintDevice* target, qint32 destLeft, qint32 destTop, qint32 destWidth,
                               qint32 destHeight, qint32 srcLeft, qint32 srcTop, qint32 /*rasterOp*/) const
{
    if (!target || image_.isNull())
        return;
    const qint32 w = destWidth < 0 ? image_.width() : destWidth;
    const qint32 h = destHeight < 0 ? image_.height() : destHeight;
    QPainter painter(target);
    // Source mode overwrites the target, alpha included, instead of blending 32-bit pixels into
    // it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRect(destLeft, destTop, w, h), image_, QRect(srcLeft, srcTop, w, h));
}

const uchar* cDIBSection::DIBSectionBitsPtr() const
{
    // constBits does not detach, so the pointer is to the held pixels and must not be used after
    // CleanUp or a new load.
    return image_.isNull() ? nullptr : image_.constBits();
}

void cDIBSection::CleanUp()
{
    image_ = QImage();
    header_ = DibInfoHeader{};
    header_.biSize = 40;
    hDC_ = 0;
    hDib_ = 0;
}

