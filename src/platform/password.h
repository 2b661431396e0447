#pragma once
// The stored form of the user's password (`user.senha`) and its check: one pair
// shared by the login and the change of user.
//
// hash() makes a libsodium crypto_pwhash_str string (Argon2id, INTERACTIVE
// limits; its salt and parameters are inside the string, at most 127
// characters, "$argon2id$v=19$m=...,t=...,p=1$<salt>$<hash>"). The password
// hashed is the text typed without its trailing blanks, NFC-normalised, as UTF-8;
// both hash() and verify() drop the trailing blanks, so callers need not.
//
// Older data held the password itself in `senha` (at most eight upper-case
// characters, maybe padded with blanks): isLegacyPlain() tells that case, and
// verify() accepts it by a direct comparison; the caller then stores hash() of
// the typed password so the row is read the new way from then on.
#include <QString>

namespace zrm::password {

// The stored form of plain; an empty string when the library fails (out of memory).
QString hash(const QString &plain);

// Whether plain is the password that stored holds, in either stored form.
// Trailing blanks of both are ignored; an empty password never matches.
bool verify(const QString &stored, const QString &plain);

// stored (trailing blanks ignored) is a hash string of this pair.
bool isHash(const QString &stored);
// stored is not a hash string and looks like the password itself: at most
// eight characters, no lower-case letter, no control character.
bool isLegacyPlain(const QString &stored);
// The direct comparison of the legacy case (false when stored is not legacy).
bool verifyLegacy(const QString &stored, const QString &plain);

// A hash string made with weaker limits than today's (re-hash after a login).
bool needsRehash(const QString &stored);

} // namespace zrm::password
