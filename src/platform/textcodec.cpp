/*
 * Converts text between QString and four code pages, and maps code page names to the enum and
 * back. Decoding UTF-8 and Latin-1 is left to Qt, while CP850 and Windows-1252 use the two tables
 * below. For those two pages encode() looks characters up in the inverse hashes that reverse()
 * builds from the same tables, so the two directions cannot drift apart. The configured pages are
 * ini settings passed through fromName().
 */
#include "platform/textcodec.h"

#include "platform/ini.h"

#include <QHash>
#include <QStringConverter>

namespace zrm::textcodec {

namespace {

// Bytes 0x80..0xFF; below 0x80 both pages are ASCII.
const char16_t kCp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // F8
};

// 0x80..0x9F; 0xA0..0xFF equal ISO-8859-1. The undefined 81, 8D, 8F, 90 and 9D
// stay the C1 control characters, so every byte survives a round trip.
const char16_t kCp1252Low[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 98
};

char16_t cp1252(unsigned char b)
{
    // Outside 0x80..0x9F the byte value is already the code point, so the table needs only 32
    // entries: 0xE9 gives U+00E9 directly, while 0x80 goes through index 0 to U+20AC.
    if (b < 0x80 || b >= 0xA0)
        return b;
    return kCp1252Low[b - 0x80];
}

const QHash<char16_t, char> &reverse(CodePage cp)
{
    // Both hashes are built once, on the first call, and live until the program ends, so a
    // reference to them stays valid. A page other than Cp850 gets the Windows-1252 hash, so
    // callers must pass one of these two pages.
    static const QHash<char16_t, char> r850 = [] {
        QHash<char16_t, char> h;
        for (int i = 0; i < 128; ++i)
            h.insert(kCp850[i], char(0x80 + i));
        return h;
    }();
    static const QHash<char16_t, char> r1252 = [] {
        QHash<char16_t, char> h;
        for (int i = 0x80; i < 0x100; ++i)
            h.insert(cp1252(static_cast<unsigned char>(i)), char(i));
        return h;
    }();
    return cp == CodePage::Cp850 ? r850 : r1252;
}

} // namespace

std::optional<CodePage> fromName(const QString &n)
{
    // Case and separators go first, so that one spelling of each name is enough below:
    // "windows-1252" becomes WINDOWS1252 and "iso_8859-1" becomes ISO88591.
    QString k = n.trimmed().toUpper();
    k.remove(QLatin1Char('-'));
    k.remove(QLatin1Char('_'));
    k.remove(QLatin1Char(' '));
    if (k == QLatin1String("CP850") || k == QLatin1String("IBM850") || k == QLatin1String("850")
        || k == QLatin1String("DOS850"))
        return CodePage::Cp850;
    if (k == QLatin1String("CP1252") || k == QLatin1String("WINDOWS1252") || k == QLatin1String("1252"))
        return CodePage::Cp1252;
    if (k == QLatin1String("ISO88591") || k == QLatin1String("LATIN1") || k == QLatin1String("L1"))
        return CodePage::Latin1;
    if (k == QLatin1String("UTF8"))
        return CodePage::Utf8;
    return std::nullopt;
}

QString name(CodePage cp)
{
    switch (cp) {
    case CodePage::Cp850: return QStringLiteral("CP850");
    case CodePage::Cp1252: return QStringLiteral("CP1252");
    case CodePage::Latin1: return QStringLiteral("ISO-8859-1");
    case CodePage::Utf8: return QStringLiteral("UTF-8");
    }
    return {};
}

CodePage configured() { return fromName(ini::codePage()).value_or(CodePage::Cp850); }
CodePage configuredDbf() { return fromName(ini::dbfCodePage()).value_or(CodePage::Cp1252); }

QString decode(const QByteArray &bytes, CodePage cp)
{
    switch (cp) {
    case CodePage::Utf8: {
        // Stateless makes each call stand alone: a sequence cut off at the end of bytes counts as
        // malformed instead of being held back for a next call.
        QStringDecoder d(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        return d(bytes);
    }
    case CodePage::Latin1:
        return QString::fromLatin1(bytes);
    case CodePage::Cp850:
    case CodePage::Cp1252: {
        // One byte gives exactly one UTF-16 unit on these pages, so the length is known beforehand
        // and the loop fills every uninitialized character.
        QString out(bytes.size(), Qt::Uninitialized);
        QChar *o = out.data();
        for (char c : bytes) {
            // char may be signed; without the cast 0xE9 would be negative, pass the ASCII test and
            // never reach the tables.
            const auto b = static_cast<unsigned char>(c);
            *o++ = QChar(b < 0x80 ? char16_t(b) : (cp == CodePage::Cp850 ? kCp850[b - 0x80] : cp1252(b)));
        }
        return out;
    }
    }
    return {};
}

QByteArray encode(const QString &text, CodePage cp, bool *lossy)
{
    bool lost = false;
    QByteArray out;
    switch (cp) {
    case CodePage::Utf8:
        out = text.toUtf8();
        break;
    case CodePage::Latin1:
        out.reserve(text.size());
        for (QChar ch : text) {
            if (ch.unicode() < 0x100) {
                out.append(char(ch.unicode()));
            } else {
                out.append('?');
                lost = true;
            }
        }
        break;
    case CodePage::Cp850:
    case CodePage::Cp1252: {
        const QHash<char16_t, char> &r = reverse(cp);
        out.reserve(text.size());
        for (QChar ch : text) {
            // The walk goes by UTF-16 units, so a character outside the basic plane is two
            // surrogates and leaves two question marks.
            const char16_t u = ch.unicode();
            if (u < 0x80) {
                out.append(char(u));
                continue;
            }
            auto it = r.constFind(u);
            if (it != r.cend()) {
                out.append(it.value());
            } else {
                out.append('?');
                lost = true;
            }
        }
        break;
    }
    }
    // Written when nothing was lost too, so a caller need not clear the flag beforehand.
    if (lossy)
        *lossy = lost;
    return out;
}

} // namespace zrm::textcodec
