#include "test_certificate.h"

#include <QFile>
#include <QSslKey>

namespace {

const char kCertificate[] = R"(-----BEGIN CERTIFICATE-----
MIIBUzCB+6ADAgECAg0FOMn0aLRaSUI4YCU0MAoGCCqGSM49BAMCMBQxEjAQBgNV
BAMMCTEyNy4wLjAuMTAgFw0wMDAxMDEwMDAwMDBaGA8yMTk5MTIzMTAwMDAwMFow
FDESMBAGA1UEAwwJMTI3LjAuMC4xMFkwEwYHKoZIzj0CAQYIKoZIzj0DAQcDQgAE
vf3xVzBS+Qeto1DEC6JP+v+Z2VBYl8r7Y1H5YeP+2wbjBCmnmuaRiiKNaXgGuOJe
B1bVUgx4VE+QGFDasxmTeqMwMC4wGwYDVR0RBBQwEocEfwAAAYIKcGFnZXMudGVz
dDAPBgNVHRMBAf8EBTADAQH/MAoGCCqGSM49BAMCA0cAMEQCIFcR6yYjp6FtX5EI
EPl6sa0VLd4A1oLL8NhkPj/K5Q1sAiA1RDaQkJW++w/STs30hgRLye9jkyuEdp+Z
SitgaP5bqQ==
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
