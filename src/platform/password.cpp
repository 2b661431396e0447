/*
 * Hashes passwords with libsodium and checks them against a stored hash or an older plain text.
 * Trailing blanks and NULs are dropped from both stored and typed text, so padding does not affect
 * the result. verify() chooses the path by isHash(), and needsRehash() tells when the stored text
 * should be replaced by a new hash().
 */
#include "platform/password.h"

#include <QByteArray>

#include <sodium.h>

namespace zrm::password {

namespace {

bool sodiumReady()
{
    // sodium_init() returns 1 when already initialised, so only a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

QString withoutTrailingBlanks(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && (s.at(n - 1) == QLatin1Char(' ') || s.at(n - 1) == QChar(0)))
        --n;
    return s.left(n);
}

// The bytes that are hashed: the password without trailing blanks, NFC, UTF-8.
QByteArray secretBytes(const QString &plain)
{
    // NFC makes an accented letter and its letter-plus-accent form give the same bytes.
    return withoutTrailingBlanks(plain).normalized(QString::NormalizationForm_C).toUtf8();
}

void wipe(QByteArray &b)
{
    // data() detaches a shared array, so pass one without copies, or only the new copy is wiped.
    if (!b.isEmpty())
        sodium_memzero(b.data(), size_t(b.size()));
}

} // namespace

QString hash(const QString &plain)
{
    if (!sodiumReady())
        return {};
    QByteArray secret = secretBytes(plain);
    char out[crypto_pwhash_STRBYTES];
    // Each call uses a new random salt, so equal passwords give different texts; compare with
    // verify(). It can fail for lack of memory, and the result is then empty.
    const int rc = crypto_pwhash_str(out, secret.constData(), static_cast<unsigned long long>(secret.size()),
                                     crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE);
    wipe(secret);
    if (rc != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isHash(const QString &stored)
{
    const QString s = withoutTrailingBlanks(stored);
    // STRBYTES includes the ending NUL, so the text itself must be shorter.
    return (s.startsWith(QLatin1String("$argon2id$")) || s.startsWith(QLatin1String("$argon2i$")))
        && s.size() < int(crypto_pwhash_STRBYTES);
}

bool isLegacyPlain(const QString &stored)
{
    if (isHash(stored))
        return false;
    const QString s = withoutTrailingBlanks(stored);
    if (s.size() > 8)
        return false;
    // "SOL" passes and "Sol" does not; digits have no case and pass.
    for (QChar c : s)
        if (c.isLower() || c.category() == QChar::Other_Control || c.isNull())
            return false;
    return true;
}

bool verifyLegacy(const QString &stored, const QString &plain)
{
    if (!isLegacyPlain(stored) || !sodiumReady())
        return false;
    QByteArray a = secretBytes(stored);
    QByteArray b = secretBytes(plain);
    bool same = false;
    // The comparison reads a.size() bytes from both, so the sizes must match first.
    if (!b.isEmpty() && a.size() == b.size())
        same = sodium_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
    wipe(a);
    wipe(b);
    return same;
}

bool verify(const QString &stored, const QString &plain)
{
    if (withoutTrailingBlanks(plain).isEmpty())
        return false;
    if (!isHash(stored))
        return verifyLegacy(stored, plain);
    if (!sodiumReady())
        return false;
    const QByteArray str = withoutTrailingBlanks(stored).toLatin1();
    QByteArray secret = secretBytes(plain);
    const bool ok = crypto_pwhash_str_verify(str.constData(), secret.constData(),
                                             static_cast<unsigned long long>(secret.size())) == 0;
    wipe(secret);
    return ok;
}

bool needsRehash(const QString &stored)
{
    if (!isHash(stored))
        return true;
    // Without the library no new hash could be made.
    if (!sodiumReady())
        return false;
    const QByteArray str = withoutTrailingBlanks(stored).toLatin1();
    // Nonzero covers both other cost settings and a text libsodium cannot parse.
    return crypto_pwhash_str_needs_rehash(str.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

} // namespace zrm::password
