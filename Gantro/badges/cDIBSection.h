#pragma once
// A device-independent bitmap held in memory: rows bottom-up in the file's
// sense, pixels blue, green, red (and a fourth byte at 32 bits), each row
// padded to a multiple of 4 bytes. A QImage holds the pixels (Format_BGR888
// for 24 bits, Format_ARGB32 for 32 bits, whose bytes lie blue, green, red,
// alpha in memory), so the JPEG writer takes them without a copy.
//
// hDC and hDib are 0 while the object is empty and a non-zero identity of
// the section otherwise; there is no device context to draw into here:
// PaintPicture draws through a QPainter.

#include <QImage>
#include <QString>

class QPaintDevice;


// The bitmap information header, as the section describes itself.
struct DibInfoHeader {
    qint32 biSize = 40;
    qint32 biWidth = 0;
    qint32 biHeight = 0;          // positive: rows stored bottom-up
    qint16 biPlanes = 0;
    qint16 biBitCount = 0;        // 24 or 32
    qint32 biCompression = 0;     // plain RGB
    qint32 biSizeImage = 0;
    qint32 biXPelsPerMeter = 0;
    qint32 biYPelsPerMeter = 0;
    qint32 biClrUsed = 0;
    qint32 biClrImportant = 0;
    quint8 colour[4] = {0, 0, 0, 0}; // blue, green, red, reserved
};

class cDIBSection {
public:
    cDIBSection() = default;
    ~cDIBSection();
    cDIBSection(const cDIBSection&) = delete;
    cDIBSection& operator=(const cDIBSection&) = delete;

    // Fills the header for the size and channels (24 bits for 3, 32 for any
    // other count) and makes the section; hDib receives its identity. The
    // device context is accepted for the callers that pass one.
    bool CreateDIB(qint32 hdc, qint32 width, qint32 height, qint32 channels, qint32& hDib);
    // Clean-up, then a new section of the size and channels.
    bool Create(qint32 width, qint32 height, qint32 channels);
    // Clean-up, then a bitmap file (".bmp" content only) into a new 24-bit
    // section. Anything else shows "Can't load BMP image" and gives False.
    bool Load(const QString& fileName);
    // Clean-up, then a picture held in memory into a new 24-bit section, as
    // Load would have made it from the picture saved as a bitmap file.
    bool LoadPicture(const QImage& picture);

    qint32 BytesPerScanLine() const;
    qint32 dib_width() const { return header_.biWidth; }
    qint32 dib_height() const { return header_.biHeight; }
    qint32 dib_channels() const { return header_.biBitCount / 8; }

    // Copies the section (from source left, top) to the destination area; a
    // negative width or height means the section's own. The raster operation
    // is taken as a plain copy whatever its value: a QPainter has no other.
    void PaintPicture(QPaintDevice* target, qint32 destLeft = 0, qint32 destTop = 0, qint32 destWidth = -1,
                      qint32 destHeight = -1, qint32 srcLeft = 0, qint32 srcTop = 0,
                      qint32 rasterOp = 0xCC0020) const;

    qint32 hDC() const { return hDC_; }
    qint32 hDib() const { return hDib_; }
    // The first byte of the pixels (the top row in memory); nullptr when empty.
    const uchar* DIBSectionBitsPtr() const;
    const DibInfoHeader& header() const { return header_; }
    // The pixels as an image (null when empty).
    const QImage& image() const { return image_; }

    void CleanUp();

private:
    bool adopt(QImage image);

    QImage image_;
    DibInfoHeader header_;
    qint32 hDC_ = 0;
    qint32 hDib_ = 0;
};

