#pragma once
// Outside text files (the census export, files of other programs) in their own
// code page: DOS CP850 (the default, zrm.ini [text] codepage), Windows-1252,
// ISO-8859-1 or UTF-8. Qt 6 has no legacy code pages, so the two single-byte
// DOS/Windows tables are our own.
#include <QByteArray>
#include <QString>

#include <optional>

namespace zrm::textcodec {

enum class CodePage { Cp850, Cp1252, Latin1, Utf8 };

// "CP850", "IBM850", "850"; "CP1252", "WINDOWS-1252", "1252"; "ISO-8859-1",
// "LATIN1"; "UTF-8", "UTF8" (any case). Nothing for an unknown name.
std::optional<CodePage> fromName(const QString &name);
QString name(CodePage cp);

// The code page zrm.ini sets; CP850 when the setting is missing or unknown.
CodePage configured();
// The code page of .dbf tables whose header names none (zrm.ini [dbf]
// codepage); Windows-1252 when the setting is missing or unknown.
CodePage configuredDbf();

// Every byte decodes: single-byte pages map all 256 values (the five bytes that
// Windows-1252 leaves undefined become the control characters of the same
// number); malformed UTF-8 becomes U+FFFD.
QString decode(const QByteArray &bytes, CodePage cp);
// Characters the page cannot hold become '?'; *lossy tells whether any did.
QByteArray encode(const QString &text, CodePage cp, bool *lossy = nullptr);

// In the configured code page.
inline QString decode(const QByteArray &bytes) { return decode(bytes, configured()); }
inline QByteArray encode(const QString &text, bool *lossy = nullptr) { return encode(text, configured(), lossy); }

} // namespace zrm::textcodec
