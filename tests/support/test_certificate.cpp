#include "test_certificate.h"

#include <QFile>
#include <QSslKey>

namespace {

const char kCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBTzCB9qADAgECAhRTjJ9Gi0WklCOGAlNAovYjGRycmjAKBggqhkjOPQQDAjAU
MRIwEAYDVQQDDAkxMjcuMC4wLjEwIBcNMDAwMTAxMDAwMDAwWhgPMjE5OTEyMzEw
MDAwMDBaMBQxEjAQBgNVBAMMCTEyNy4wLjAuMTBZMBMGByqGSM49AgEGCCqGSM49
AwEHA0IABL398VcwUvkHraNQxAuiT/r/mdlQWJfK+2NR+WHj/tsG4wQpp5rmkYoi
jWl4BrjiXgdW1VIMeFRPkBhQ2rMZk3qjJDAiMA8GA1UdEQQIMAaHBH8AAAEwDwYD
VR0TAQH/BAUwAwEB/zAKBggqhkjOPQQDAgNIADBFAiBlrrMgWEBVfGvPfvZmStZR
e1GSJnH2+qqeSSMv/HIvDQIhALksOf9NXVvms33cf2lvqZBl13WFepUO3nvS2+ei
nBnX
-----END CERTIFICATE-----
)";

const char kKey[] = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgfnbp5WPoLLl74k7v
hdwaHZp864fh56DFDpq2XUeeuPmhRANCAAS9/fFXMFL5B62jUMQLok/6/5nZUFiX
yvtjUflh4/7bBuMEKaea5pGKIo1peAa44l4HVtVSDHhUT5AYUNqzGZN6
-----END PRIVATE KEY-----
)";

} // namespace

QSslCertificate testCertificate() {
    return QSslCertificate(QByteArray(kCertificate), QSsl::Pem);
}

QSslConfiguration testServerTls() {
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(testCertificate());
    tls.setPrivateKey(QSslKey(QByteArray(kKey), QSsl::Ec, QSsl::Pem));
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    return tls;
}

bool writeTestKeyAndCertificate(const QString& dir, QString* keyFile, QString* certificateFile) {
    *keyFile = dir + QStringLiteral("/test.key");
    *certificateFile = dir + QStringLiteral("/test.crt");
    QFile key(*keyFile);
    QFile certificate(*certificateFile);
    return key.open(QIODevice::WriteOnly) && key.write(kKey) > 0 && key.flush() &&
           certificate.open(QIODevice::WriteOnly) && certificate.write(kCertificate) > 0 &&
           certificate.flush();
}

TrustedTestCertificate::TrustedTestCertificate()
    : saved_(qgetenv("SSL_CERT_FILE")), hadOne_(qEnvironmentVariableIsSet("SSL_CERT_FILE")) {
    QString key;
    QString certificate;
    if (writeTestKeyAndCertificate(dir_.path(), &key, &certificate))
        qputenv("SSL_CERT_FILE", QFile::encodeName(certificate));
}

TrustedTestCertificate::~TrustedTestCertificate() {
    if (hadOne_)
        qputenv("SSL_CERT_FILE", saved_);
    else
        qunsetenv("SSL_CERT_FILE");
}
