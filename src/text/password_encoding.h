#pragma once

#include <QByteArray>
#include <QString>

namespace orb {

// Placed in front of every password before encoding. Other clients of the same user store
// use the same text, so it must never change.
inline constexpr char16_t kPasswordSalt[] = u"&$#829+qolmst#vrkb%";

// Encodes bytes as text, six bits a character, most significant bit first, each group v as
// the character 32 + v; a short last group is filled with zero bits. No padding.
// Raises overflow (error 6) when the highest index is 32767 or more.
QString EncodeBytes(const QByteArray& bytes);

// The longest password (in UTF-16 code units) whose stored form can be made.
qsizetype LongestEncodablePassword();

// The stored form of a password: EncodeBytes of the salt and the password in UTF-16LE.
// The password is taken as it is: not trimmed, not case-folded.
QString EncodePassword(const QString& password);

}  // namespace orb
