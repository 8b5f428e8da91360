#pragma once
// StringUtils: text functions and a two-type text cipher. The cipher is an
// obfuscation, not protection: nothing secret may be stored with it.

#include "DI/WYLUtils/WYLUtilities.h"
#include "DI/WYLUtils/WyUtilsExport.h"
#include "platform/vb/Value.h"

#include <QObject>

class WYUTILS_EXPORT StringUtils : public QObject {
    Q_OBJECT
    Q_CLASSINFO("DefaultProperty", "Version")
    Q_PROPERTY(vb::Value Version READ Version)

public:
    explicit StringUtils(QObject* parent = nullptr);

    // "WYLUtilities::StringUtils-v2.1.5", or "v2.1.5" with inDigitsOnly.
    Q_INVOKABLE vb::Value Version(bool inDigitsOnly = false) const;

    // Type 1 ignores the key and cannot be undone (it upper-cases first);
    // type 2 XORs with the key, or the library's cipher key setting when the
    // key is Null, Empty or empty, and undoes itself. Other types give Null.
    // Type 1 raises 94 for Null, 6 beyond 32,767 characters and 5 when the
    // text is longer than kType1MaxLength.
    Q_INVOKABLE vb::Value EncryptText(const vb::Value& inText, const vb::Value& inKey,
                                      qint32 inType = WYLUtilities::wylEncryptType1) const;
    // Type 2 as EncryptText; type 1 gives the text back unchanged.
    Q_INVOKABLE vb::Value DecryptText(const vb::Value& inText, const vb::Value& inKey,
                                      qint32 inType = WYLUtilities::wylEncryptType1) const;

    // The inOccurance-th match of inString2 in inString1 from inStart on
    // (overlapping matches count), or 0.
    Q_INVOKABLE qint32 InstrEX(qint32 inStart, const QString& inString1, const QString& inString2,
                               qint32 inOccurance, qint32 inCompare = 0) const;
    Q_INVOKABLE qint32 CountStr(const QString& inString1, const QString& inString2, qint32 inCompare = 0) const;
    Q_INVOKABLE vb::Value ReplaceStr(const vb::Value& inString, const vb::Value& inSearch,
                                     const vb::Value& inReplace, qint32 inCompare = 0) const;
    Q_INVOKABLE vb::Value ReverseStr(const vb::Value& inString) const;
    Q_INVOKABLE vb::Value SplitStr(const QString& inString, const QString& inDelimiters = QStringLiteral(" ,."),
                                   const QString& inDelimIncReturns = QString()) const;

    // The type-1 position offset, and with it the longest text type 1 takes.
    static constexpr int kType1Offset = 7;
    static constexpr int kType1MaxLength = 255 - kType1Offset;

    // The cipher key type 2 uses when the caller gives none: the machine
    // setting "CipherKey" in section "StringUtils" of the application
    // "WYLUtilities", read at each call.
    static QString defaultCipherKey();
    static bool setDefaultCipherKey(const QString& key);

private:
    static vb::Value CryptType1(const vb::Value& text);
    static vb::Value CryptType2(const vb::Value& text, const vb::Value& key);
};
