/*
 * Offers text functions and a two-type XOR cipher through the class factory. EncryptText and
 * DecryptText pick the cipher by type number, and both use CryptType2 for type 2, which falls back
 * on the key setting read through a short-lived RegistryUtils. The remaining text functions pass
 * their arguments to the two string modules. Objects hold no state, but a changed key setting
 * alters later type 2 results.
 */
#include "DI/WYLUtils/StringUtils.h"

#include "DI/WYLUtils/RegistryUtils.h"
#include "DI/WYLUtils/mdlWylStringUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

using mdlWylStringUtils::ansiChar;
using mdlWylStringUtils::ansiCode;

WYL_REGISTER_CLASS(StringUtils, WYLUtilities::CLSID_StringUtils, WYLUtilities::IID__StringUtils, "")

namespace {

const QString kKeyApp = QStringLiteral("WYLUtilities");
const QString kKeySection = QStringLiteral("StringUtils");
const QString kKeyName = QStringLiteral("CipherKey");
// The setting's value until an installation sets its own.
const QString kKeyDefault = QStringLiteral("OrbitalGlassworksAnchor");

} // namespace

StringUtils::StringUtils(QObject* parent)
    : QObject(parent)
{
}

vb::Value StringUtils::Version(bool inDigitsOnly) const
{
    return vb::Value(WYLUtilities::versionText(QStringLiteral("StringUtils"), inDigitsOnly));
}

// The result must never be empty: CryptType2 takes positions modulo the key's length, and a length
// of 0 would divide by zero.
QString StringUtils::defaultCipherKey()
{
    RegistryUtils reg;
    const QString key = reg.GetREGSetting(vb::Value(kKeyApp), vb::Value(kKeySection), kKeyName, kKeyDefault,
                                          WYLUtilities::wylRegHiveLocalMachine);
    // An empty key cannot cipher anything: the setting's default stands in.
    return key.isEmpty() ? kKeyDefault : key;
}

// Storing an empty key puts type 2 back on kKeyDefault. Text ciphered under the former setting
// then needs that key passed explicitly.
bool StringUtils::setDefaultCipherKey(const QString& key)
{
    RegistryUtils reg;
    return reg.SetREGSetting(vb::Value(kKeyApp), vb::Value(kKeySection), kKeyName, key,
                             WYLUtilities::wylRegHiveLocalMachine);
}

vb::Value StringUtils::CryptType1(const vb::Value& text)
{
    if (text.isNull())
        throw vb::RuntimeError(vb::errInvalidUseOfNull);
    const QString source = vb::CStr(text);
    // Tested before the loop, which would otherwise stop such a text at its 249th character with
    // error 5 instead of 6.
    if (source.size() > 32767)
        throw vb::RuntimeError(vb::errOverflow);
    QString out;
    out.reserve(source.size());
    for (qsizetype i = 1; i <= source.size(); ++i) {
        const int c = ansiCode(source.at(i - 1).toUpper());
        // The position counts from 1, so the first character is XORed with 8 ("a" becomes 65 ^ 8 =
        // 73, "I") and the 248th with 255, the last value that fits one byte.
        const int positionKey = int(i) + kType1Offset;
        if (positionKey >= 256)
            throw vb::RuntimeError(vb::errInvalidProcedureCall);
        out += ansiChar(c ^ positionKey);
    }
    return vb::Value(out);
}

vb::Value StringUtils::CryptType2(const vb::Value& text, const vb::Value& key)
{
    QString k;
    if (key.isNull() || key.isEmpty() || key.isMissing())
        k = defaultCipherKey();
    else
        k = vb::CStr(key);
    // An empty string passes the test above, so it is caught here, before its length becomes a
    // divisor.
    if (k.isEmpty())
        k = defaultCipherKey();
    // Null text gives Null here, where CryptType1 raises an error.
    if (text.isNull())
        return vb::Value::null();
    const QString source = vb::CStr(text);
    QString out;
    out.reserve(source.size());
    // The key repeats along the text: with a 3-character key, i = 3 uses k.at(0) again.
    // Deciphering therefore has to start at the same key position as ciphering did.
    for (qsizetype i = 0; i < source.size(); ++i)
        out += ansiChar(ansiCode(source.at(i)) ^ ansiCode(k.at(i % k.size())));
    return vb::Value(out);
}

vb::Value StringUtils::EncryptText(const vb::Value& inText, const vb::Value& inKey, qint32 inType) const
{
    switch (inType) {
    case WYLUtilities::wylEncryptType1:
        return CryptType1(inText);
    case WYLUtilities::wylEncryptType2:
        return CryptType2(inText, inKey);
    default:
        return vb::Value::null();
    }
}

vb::Value StringUtils::DecryptText(const vb::Value& inText, const vb::Value& inKey, qint32 inType) const
{
    switch (inType) {
    case WYLUtilities::wylEncryptType1:
        // Type 1 upper-cased its input, so nothing recovers it: the text
        // comes back as given.
        return inText;
    case WYLUtilities::wylEncryptType2:
        return CryptType2(inText, inKey);
    default:
        return vb::Value::null();
    }
}

qint32 StringUtils::InstrEX(qint32 inStart, const QString& inString1, const QString& inString2,
                            qint32 inOccurance, qint32 inCompare) const
{
    // Any nonzero inCompare becomes 1, so -1 and 2 act alike.
    return mdlWyBaseStringUtils::StrInstrNth(inStart, inString1, inString2, inOccurance, inCompare == 0 ? 0 : 1);
}

qint32 StringUtils::CountStr(const QString& inString1, const QString& inString2, qint32 inCompare) const
{
    return mdlWyBaseStringUtils::StrCount(inString1, inString2, inCompare == 0 ? 0 : 1);
}

vb::Value StringUtils::ReplaceStr(const vb::Value& inString, const vb::Value& inSearch, const vb::Value& inReplace,
                                  qint32 inCompare) const
{
    // Unlike in InstrEX, inCompare is passed on as given.
    return mdlWylStringUtils::StrReplaceAll(inString, inSearch, inReplace, inCompare);
}

vb::Value StringUtils::ReverseStr(const vb::Value& inString) const
{
    return mdlWylStringUtils::StrReverseText(inString);
}

vb::Value StringUtils::SplitStr(const QString& inString, const QString& inDelimiters,
                                const QString& inDelimIncReturns) const
{
    return mdlWylStringUtils::StrSplitByDelims(inString, inDelimiters, inDelimIncReturns);
}
