#include "store/password_hash.h"

#include <sodium.h>

#include "store/statement.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

namespace {

void initialiseSodium() {
    // sodium_init is safe to call from several threads; once per process is enough.
    static const int result = sodium_init();
    if (result < 0) {
        throw StoreFailure(StoreError::Failure,
                           u"The password library could not be initialised."_s);
    }
}

}  // namespace

HashLimits HashLimits::interactive() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

HashLimits HashLimits::minimum() {
    return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN};
}

PasswordHasher::PasswordHasher(HashLimits limits) : m_limits(limits) { initialiseSodium(); }

QString PasswordHasher::hash(const QString& storedForm) const {
    const QByteArray bytes = storedForm.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          m_limits.opsLimit, m_limits.memLimit) != 0) {
        throw StoreFailure(StoreError::Failure,
                           u"The password could not be hashed: not enough memory."_s);
    }
    return QString::fromLatin1(out);
}

bool PasswordHasher::verify(const QString& hash, const QString& storedForm) const {
    const QByteArray encoded = hash.toLatin1();
    if (encoded.size() >= qsizetype(crypto_pwhash_STRBYTES)) {
        return false;
    }
    const QByteArray bytes = storedForm.toUtf8();
    return crypto_pwhash_str_verify(encoded.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

bool PasswordHasher::needsRehash(const QString& hash) const {
    const QByteArray encoded = hash.toLatin1();
    return crypto_pwhash_str_needs_rehash(encoded.constData(), m_limits.opsLimit,
                                          m_limits.memLimit) != 0;
}

}  // namespace orb::store
