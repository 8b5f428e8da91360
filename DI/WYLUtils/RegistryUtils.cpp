/*
 * Reads and writes INI files named by the caller and application settings located by
 * WylSettingsStore, both held as WylIni documents. The INI list readers pass their results through
 * an imitation of the profile functions' fixed buffers, so long lists are cut as those would cut
 * them. Window positions are one comma-separated text in the "Forms" section of the settings:
 * SavePositions writes it through SetREGSetting, and RestorePositions reads it through
 * GetREGSetting and applies it field by field.
 */
#include "DI/WYLUtils/RegistryUtils.h"

#include "DI/WYLUtils/WylIniDocument.h"
#include "DI/WYLUtils/WylSettingsStore.h"
#include "DI/WYLUtils/mdlWylStringUtils.h"
#include "base/mdlWyBaseStringUtils.h"
#include "platform/ui/Twips.h"
#include "platform/vb/Conversions.h"
#include "platform/vb/RuntimeError.h"

#include <QFileInfo>
#include <QWidget>

#include <array>

WYL_REGISTER_CLASS(RegistryUtils, WYLUtilities::CLSID_RegistryUtils, WYLUtilities::IID__RegistryUtils, "")

namespace Store = WylSettingsStore;

namespace {

// The profile functions' fixed buffers, in characters.
constexpr qsizetype kListBuffer = 32000;
// The size includes a closing NUL, so a value has at most 1023 characters.
constexpr qsizetype kValueBuffer = 1024;

const QChar kNul(u'\0');

// Null is not caught here and raises CStr's error, so methods that answer Null or false for a Null
// argument must test for it before calling this.
QString textOf(const vb::Value& v)
{
    if (v.isEmpty() || v.isMissing())
        return QString();
    return vb::CStr(v);
}

// Strings each ended by a NUL, the way the profile functions fill a buffer:
// what does not fit is cut, and the count reported is then the buffer size
// less two.
QString profileBuffer(const QStringList& items, qsizetype& reported)
{
    // "A" and "BC" become A, NUL, B, C, NUL, with 5 reported.
    QString buffer;
    for (const QString& item : items)
        buffer += item + kNul;
    // The added one is the list's own closing NUL: 31999 characters still fit, while 32000 are cut
    // to 31998, possibly in the middle of an item.
    if (buffer.size() + 1 > kListBuffer) {
        reported = kListBuffer - 2;
        buffer = buffer.left(reported);
    } else {
        reported = buffer.size();
    }
    return buffer;
}

QString trimTrailing(QString text, QChar ch, bool all)
{
    // With all false at most one character goes; with all true the whole trailing run goes.
    while (!text.isEmpty() && text.back() == ch) {
        text.chop(1);
        if (!all)
            break;
    }
    return text;
}

// NUL counts as a break because the list readers split on it, so a name holding one would come
// back as two.
bool breaksLine(const QString& text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n')) || text.contains(kNul);
}

// (1 To 2, 1 To n) from name/setting pairs, or Null when there are none.
vb::Value pairsArray(const std::vector<std::pair<QString, QString>>& pairs)
{
    if (pairs.empty())
        return vb::Value::null();
    // Each pair is a column, counted from 1, with the name and the setting in its two rows; hence
    // j + 1 below.
    vb::Value out = vb::Value::array2(1, 2, 1, qint32(pairs.size()));
    for (qint32 j = 0; j < qint32(pairs.size()); ++j) {
        out.at(WYLUtilities::wylRegNameEntry, j + 1) = vb::Value(pairs[size_t(j)].first);
        out.at(WYLUtilities::wylRegSettingEntry, j + 1) = vb::Value(pairs[size_t(j)].second);
    }
    return out;
}

} // namespace

RegistryUtils::RegistryUtils(QObject* parent)
    : QObject(parent)
{
}

vb::Value RegistryUtils::Version(bool inDigitsOnly) const
{
    return vb::Value(WYLUtilities::versionText(QStringLiteral("RegistryUtils"), inDigitsOnly));
}

// ---- INI files ----------------------------------------------------------------

vb::Value RegistryUtils::GetINISectionsAll(const vb::Value& inINIFile) const
{
    if (inINIFile.isNull())
        return vb::Value::null();
    // A file that cannot be loaded is treated as one without sections.
    const auto doc = WylIni::Document::load(textOf(inINIFile));
    qsizetype reported = 0;
    const QString buffer = doc ? profileBuffer(doc->sectionNames(), reported) : QString();
    // Every item ends in a NUL, so the last one must go or the split would see an empty piece
    // after the final name.
    QString text = trimTrailing(buffer.left(reported), kNul, true);
    text = trimTrailing(text, QLatin1Char(' '), true);
    return mdlWylStringUtils::WorkerSplitStr(text, QString(kNul), QString());
}

vb::Value RegistryUtils::GetINIValuesAll(const vb::Value& inSection, const vb::Value& inINIFile) const
{
    if (inSection.isNull() || inINIFile.isNull())
        return vb::Value::null();
    const QString section = textOf(inSection);
    const auto doc = WylIni::Document::load(textOf(inINIFile));
    QStringList lines;
    // Lines are rebuilt as name=value so that the buffer limit counts the whole line, as it does
    // for the profile functions.
    if (doc)
        for (const WylIni::Entry& e : doc->entries(section))
            lines << (e.hasValue ? e.name + QLatin1Char('=') + e.value : e.name);
    qsizetype reported = 0;
    const QString buffer = profileBuffer(lines, reported);
    QString text = trimTrailing(buffer.left(reported), kNul, false);
    text = trimTrailing(text, QLatin1Char(' '), true);
    const vb::Value pieces = mdlWylStringUtils::WorkerSplitStr(text, QString(kNul), QString());

    std::vector<std::pair<QString, QString>> pairs;
    if (pieces.isArray()) {
        for (qint32 i = pieces.lbound(); i <= pieces.ubound(); ++i) {
            const QString piece = pieces.at(i).stringValue().trimmed();
            // The first equals sign divides the piece: "a=b=c" gives the name "a" and the setting
            // "b=c". Pieces without one are skipped, which drops entries that have no value and a
            // last entry cut before its sign. Quotes are kept here, unlike in GetINIValue.
            const qsizetype eq = piece.indexOf(QLatin1Char('='));
            if (piece.isEmpty() || eq < 0)
                continue;
            const QString name = piece.left(eq).trimmed();
            if (name.isEmpty())
                continue;
            pairs.emplace_back(name, piece.mid(eq + 1).trimmed());
        }
    }
    return pairsArray(pairs);
}

vb::Value RegistryUtils::GetINIValue(const vb::Value& inSection, const vb::Value& inKey, const vb::Value& inDefault,
                                     const vb::Value& inINIFile) const
{
    // A Null default gives Null even when the key exists.
    if (inSection.isNull() || inKey.isNull() || inDefault.isNull() || inINIFile.isNull())
        return vb::Value::null();
    const QString section = textOf(inSection);
    const QString key = textOf(inKey);
    const QString file = textOf(inINIFile);
    QString result;
    const auto doc = WylIni::Document::load(file);
    // An unreadable file and a missing entry both lead to the default.
    const auto entry = doc ? doc->entry(section, key) : std::nullopt;
    if (entry) {
        // An entry that exists with an empty value gives empty text, not the default. The length
        // test below keeps a lone quote, whose front and back are the same character.
        result = entry->value;
        // One pair of matching surrounding quotes is removed.
        if (result.size() >= 2 && (result.front() == QLatin1Char('"') || result.front() == QLatin1Char('\''))
            && result.back() == result.front())
            result = result.mid(1, result.size() - 2);
    } else {
        // The default loses its trailing blanks, as the profile functions cut it.
        result = trimTrailing(textOf(inDefault), QLatin1Char(' '), true);
    }
    // The limit is applied after the quotes are removed, and to the default as well.
    return vb::Value(result.left(kValueBuffer - 1));
}

bool RegistryUtils::SetINIValue(const vb::Value& inSection, const vb::Value& inKey, const vb::Value& inValue,
                                const vb::Value& inINIFile) const
{
    if (inSection.isNull() || inKey.isNull() || inValue.isNull() || inINIFile.isNull())
        return false;
    const QString section = textOf(inSection);
    const QString key = textOf(inKey);
    const QString value = textOf(inValue);
    const QString file = textOf(inINIFile);
    // A line break would add lines of its own to the file: refused.
    if (file.isEmpty() || breaksLine(section) || breaksLine(key) || breaksLine(value))
        return false;

    // A file that does not exist starts as an empty document and is created by the save. One that
    // exists but cannot be read ends the call, because saving the empty document would wipe its
    // contents.
    WylIni::Document doc(false);
    if (QFileInfo::exists(file)) {
        std::optional<WylIni::Document> read = WylIni::Document::load(file);
        if (!read)
            return false;
        doc = std::move(*read);
    }
    doc.setValue(section, key, value);
    // An INI file in a folder we may not write is rewritten in place.
    return doc.save(file, true);
}

// ---- settings -------------------------------------------------------------------

QString RegistryUtils::GetREGSetting(const vb::Value& inAppName, const vb::Value& inSection, const QString& inKey,
                                     const QString& inDefault, qint32 inHiveType) const
{
    // The default is returned unchanged when the key is invalid, the file cannot be read or the
    // entry is missing. Errors raised by the store are not caught here.
    const Store::Key key = Store::keyOf(inAppName, inSection, inHiveType);
    if (!key.valid)
        return inDefault;
    // Opened for reading only: a user who may read the settings but not
    // change them still gets the stored value.
    const auto doc = Store::read(key.file);
    if (!doc)
        return inDefault;
    const auto entry = doc->entry(key.section, Store::valueName(inKey));
    if (!entry)
        return inDefault;
    return Store::decodeValue(entry->value);
}

bool RegistryUtils::SetREGSetting(const vb::Value& inAppName, const vb::Value& inSection, const QString& inKey,
                                  const QString& inSetting, qint32 inHiveType) const
{
    const Store::Key key = Store::keyOf(inAppName, inSection, inHiveType);
    if (!key.valid)
        return false;
    const QString name = Store::valueName(inKey);
    // Must stay paired with decodeValue, which GetREGSetting and GetREGSettingsAll apply to every
    // stored value.
    const QString stored = Store::encodeValue(inSetting);
    return Store::modify(key.file, true, [&](WylIni::Document& doc) {
        doc.setValue(key.section, name, stored);
        return true;
    });
}

bool RegistryUtils::DeleteREGSetting(const vb::Value& inAppName, const vb::Value& inSection, const vb::Value& inKey,
                                     qint32 inHiveType) const
{
    // The arguments choose how much is deleted: a key removes one entry, no key removes the
    // section, and no key with a Null application removes an application's whole file. An empty
    // key counts as no key, so passing "" by mistake deletes the entire section.
    const bool haveKey = !inKey.isNull() && !textOf(inKey).isEmpty();
    if (haveKey) {
        const Store::Key key = Store::keyOf(inAppName, inSection, inHiveType);
        if (!key.valid)
            return false;
        const QString name = Store::valueName(textOf(inKey));
        return Store::modify(key.file, false, [&](WylIni::Document& doc) {
            return doc.removeEntry(key.section, name);
        });
    }
    // Unlike the unusable names below, which give false, a Null section without a key raises an
    // error.
    if (inSection.isNull())
        throw vb::RuntimeError(vb::errInvalidUseOfNull);
    const QString section = textOf(inSection);
    // The subkey of an empty name is no key of its own.
    if (section.isEmpty())
        return false;
    if (inAppName.isNull()) {
        // A subkey of the root key is an application's key: its whole file.
        const QString file = Store::applicationFile(section, inHiveType);
        // No file name for the application and a failed removal both give false.
        return !file.isEmpty() && Store::removeFile(file);
    }
    // The empty section serves only to find the application's file and check the hive; the section
    // itself is then removed by name.
    const Store::Key appKey = Store::keyOf(inAppName, vb::Value(QString()), inHiveType);
    if (!appKey.valid)
        return false;
    return Store::modify(appKey.file, false, [&](WylIni::Document& doc) { return doc.removeSection(section); });
}

vb::Value RegistryUtils::GetREGSettingsAll(const vb::Value& inAppName, const vb::Value& inSection,
                                           qint32 inHiveType) const
{
    // An invalid key, an unreadable file and a section without entries all give Null, so the
    // caller cannot tell them apart.
    const Store::Key key = Store::keyOf(inAppName, inSection, inHiveType);
    if (!key.valid)
        return vb::Value::null();
    const auto doc = Store::read(key.file);
    if (!doc)
        return vb::Value::null();
    std::vector<std::pair<QString, QString>> pairs;
    for (const WylIni::Entry& e : doc->entries(key.section)) {
        // The default value has the empty name, as the registry lists it.
        const QString name = e.name;
        // GetREGSetting does not take this step, so a setting that contains a NUL may differ
        // between the two methods.
        const vb::Value setting = mdlWyBaseStringUtils::StrCutAtNul(vb::Value(Store::decodeValue(e.value)));
        pairs.emplace_back(name, setting.stringValue());
    }
    return pairsArray(pairs);
}

// ---- window positions -----------------------------------------------------------

namespace {

// The order is the stored format, since fields are saved without names; changing it would misread
// positions already saved. WindowState must stay last: writePosition refuses to move or size a
// minimised or maximised window, so the geometry has to be applied first.
const std::array<const char*, 5> kPositionProperties = {"Top", "Left", "Height", "Width", "WindowState"};

// A property by name: the object's own (declared or dynamic) property, else
// for a widget its geometry in twips and, for a window, its state.
vb::Value readPosition(QObject* object, const char* name)
{
    if (!object)
        throw vb::RuntimeError(vb::errObjectNotSet);
    // Property names are case-sensitive, so "Height" does not find QWidget's own "height"; a plain
    // widget therefore falls through to the twips conversion below.
    const QVariant own = object->property(name);
    if (own.isValid())
        return vb::Value::fromQVariant(own);
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        throw vb::RuntimeError(vb::errNoSuchMember);
    const QByteArray n(name);
    // For a window, x and y include the frame while width and height do not. move and resize in
    // writePosition use the same measures, so a saved position fits when it is restored.
    if (n == "Top")
        return vb::Value(qRound(ui::pixelsToTwipsY(widget->y())));
    if (n == "Left")
        return vb::Value(qRound(ui::pixelsToTwipsX(widget->x())));
    if (n == "Height")
        return vb::Value(qRound(ui::pixelsToTwipsY(widget->height())));
    if (n == "Width")
        return vb::Value(qRound(ui::pixelsToTwipsX(widget->width())));
    if (n == "WindowState" && widget->isWindow()) {
        const Qt::WindowStates s = widget->windowState();
        // 0 is normal, 1 minimised and 2 maximised. Minimised is tested first, so a window that
        // carries both flags gives 1.
        return vb::Value(s & Qt::WindowMinimized ? 1 : s & Qt::WindowMaximized ? 2 : 0);
    }
    // The WindowState of a widget that is not a window also ends here.
    throw vb::RuntimeError(vb::errNoSuchMember);
}

void writePosition(QObject* object, const char* name, float value)
{
    if (!object)
        throw vb::RuntimeError(vb::errObjectNotSet);
    // Looks in the same order as readPosition, so a value goes back to the place it was read from.
    // For a declared property, a false result means that the value was not accepted.
    if (object->metaObject()->indexOfProperty(name) >= 0) {
        if (!object->setProperty(name, QVariant::fromValue(double(value))))
            throw vb::RuntimeError(vb::errTypeMismatch);
        return;
    }
    // Dynamic properties need their own branch, because setProperty returns false for them even
    // when it has stored the value.
    if (object->dynamicPropertyNames().contains(name)) {
        object->setProperty(name, QVariant::fromValue(double(value)));
        return;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        throw vb::RuntimeError(vb::errNoSuchMember);
    const QByteArray n(name);
    if (n == "WindowState") {
        if (!widget->isWindow())
            throw vb::RuntimeError(vb::errNoSuchMember);
        // Rounded before the range test: 1.4 counts as 1, while 2.6 becomes 3 and is refused.
        const int state = qRound(value);
        if (state < 0 || state > 2)
            throw vb::RuntimeError(380, QStringLiteral("Invalid property value"));
        widget->setWindowState(state == 1 ? Qt::WindowMinimized : state == 2 ? Qt::WindowMaximized : Qt::WindowNoState);
        return;
    }
    // A minimised or maximised window cannot be moved or sized.
    if (widget->isWindow() && (widget->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized)))
        throw vb::RuntimeError(384, QStringLiteral("A form can't be moved or sized while minimized or maximized"));
    // Each branch changes one measure and passes the current value of the other, so the four can
    // be applied one at a time.
    if (n == "Top")
        widget->move(widget->x(), ui::twipsToPixelsY(value));
    else if (n == "Left")
        widget->move(ui::twipsToPixelsX(value), widget->y());
    else if (n == "Height")
        widget->resize(widget->width(), ui::twipsToPixelsY(value));
    else if (n == "Width")
        widget->resize(ui::twipsToPixelsX(value), widget->height());
    else
        throw vb::RuntimeError(vb::errNoSuchMember);
}

} // namespace

bool RegistryUtils::SavePositions(const vb::Value& inAppName, const QString& inName, QObject* inObject) const
{
    QStringList fields;
    for (const char* name : kPositionProperties) {
        try {
            fields << vb::CStr(readPosition(inObject, name));
        } catch (const vb::RuntimeError&) {
            // The mark holds the place of a property that cannot be read, so later fields keep
            // their positions. A child widget might give "300,450,6000,9000,@;", and a null object
            // gives five marks.
            fields << QStringLiteral("@");
        }
    }
    const QString text = fields.join(QLatin1Char(',')) + QLatin1Char(';');
    try {
        // The result tells only whether the text was stored, not whether every property could be
        // read.
        return SetREGSetting(inAppName, vb::Value(QStringLiteral("Forms")), inName, text,
                             WYLUtilities::wylRegHiveCurrentUser);
    } catch (const vb::RuntimeError&) {
        return false;
    }
}

bool RegistryUtils::RestorePositions(const vb::Value& inAppName, const QString& inName, QObject* inObject) const
{
    bool result = true;
    QString text;
    try {
        text = GetREGSetting(inAppName, vb::Value(QStringLiteral("Forms")), inName, QString(),
                             WYLUtilities::wylRegHiveCurrentUser);
    } catch (const vb::RuntimeError&) {
        result = false;
    }
    // Anything after the first semicolon is ignored; a text without one is used whole.
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'));
    if (semicolon >= 0)
        text = text.left(semicolon);
    // Nothing saved yet counts as success and leaves the object untouched; only a raised error
    // gives false at this point.
    if (text.isEmpty())
        return result;
    const vb::Value pieces = mdlWylStringUtils::WorkerSplitStr(text, QStringLiteral(","), QString());
    if (!pieces.isArray())
        return result;
    for (qint32 i = 0; i < qint32(kPositionProperties.size()); ++i) {
        // Counted from the array's own lower bound. If there are fewer pieces than properties, the
        // remaining properties keep their values; extra pieces are ignored.
        const qint32 index = pieces.lbound() + i;
        if (index > pieces.ubound())
            break;
        const vb::Value& piece = pieces.at(index);
        // Blank and non-numeric pieces, such as the "@" from SavePositions, are passed over
        // without making the result false.
        if (piece.stringValue().trimmed().isEmpty() || !vb::IsNumeric(piece))
            continue;
        try {
            writePosition(inObject, kPositionProperties[size_t(i)], float(vb::CDbl(piece)));
        } catch (const vb::RuntimeError&) {
            // One refused property does not stop the rest. A window that is maximised at the time
            // refuses the four geometry values, yet its saved state is still applied, and the
            // result is false.
            result = false;
        }
    }
    return result;
}
