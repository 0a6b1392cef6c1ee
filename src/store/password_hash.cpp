#include "store/password_hash.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <semaphore>
#include <sodium.h>
#include <thread>

#include "store/statement.h"

using namespace Qt::Literals::StringLiterals;

namespace orb::store {

namespace {

void initialiseSodium() {
    // sodium_init is safe to call from several threads; once per process is enough.
    static const int result = sodium_init();
    if (result < 0) {
        throw StoreFailure(StoreError::Failure, u"密码库无法初始化"_s);
    }
}

// Each hashing holds its memory limit (64 MiB) while it runs, so at most this many run at once
// in a process: a flood of checks (sign-ins at a server) waits its turn instead of taking all
// the machine's memory.
class HashingTurn {
public:
    HashingTurn() { gate().acquire(); }
    ~HashingTurn() { gate().release(); }
    HashingTurn(const HashingTurn&) = delete;
    HashingTurn& operator=(const HashingTurn&) = delete;

private:
    static std::counting_semaphore<>& gate() {
        static std::counting_semaphore<> turns(
            std::ptrdiff_t(std::max(2U, std::thread::hardware_concurrency())));
        return turns;
    }
};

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
    const HashingTurn turn;
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          m_limits.opsLimit, m_limits.memLimit) != 0) {
        throw StoreFailure(StoreError::Failure, u"内存不足，无法处理密码"_s);
    }
    return QString::fromLatin1(out);
}

bool PasswordHasher::verify(const QString& hash, const QString& storedForm) const {
    const QByteArray encoded = hash.toLatin1();
    if (encoded.size() >= qsizetype(crypto_pwhash_STRBYTES)) {
        return false;
    }
    const QByteArray bytes = storedForm.toUtf8();
    const HashingTurn turn;
    return crypto_pwhash_str_verify(encoded.constData(), bytes.constData(),
                                    static_cast<unsigned long long>(bytes.size())) == 0;
}

QString PasswordHasher::decoyHash() const {
    // With the product's limits: a hash made once of random bytes that were then thrown
    // away, so that no process spends a hashing on making one.
    const HashLimits product = HashLimits::interactive();
    if (m_limits.opsLimit == product.opsLimit && m_limits.memLimit == product.memLimit) {
        return u"$argon2id$v=19$m=65536,t=2,p=1$XzlONpXME6KJGagTEdyVow$"
               u"Id3w/xvOjz4IVIxnI+7DT22WqbE3LGSXrq1E3CydbWw"_s;
    }
    static std::mutex guard;
    static std::map<std::pair<unsigned long long, std::size_t>, QString> decoys;
    const std::lock_guard lock(guard);
    QString& decoy = decoys[{m_limits.opsLimit, m_limits.memLimit}];
    if (decoy.isEmpty()) {
        // A random secret: nobody can type the form it was made from.
        unsigned char secret[32];
        randombytes_buf(secret, sizeof secret);
        decoy = hash(QString::fromLatin1(
            QByteArray(reinterpret_cast<const char*>(secret), sizeof secret).toHex()));
    }
    return decoy;
}

bool PasswordHasher::needsRehash(const QString& hash) const {
    const QByteArray encoded = hash.toLatin1();
    return crypto_pwhash_str_needs_rehash(encoded.constData(), m_limits.opsLimit,
                                          m_limits.memLimit) != 0;
}

}  // namespace orb::store
