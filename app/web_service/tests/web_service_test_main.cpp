#include <QCoreApplication>
#include <QTest>

#include "service_envelope_test.h"
#include "text_cipher_test.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int status = 0;
    TextCipherTest cipher;
    status |= QTest::qExec(&cipher, argc, argv);
    PayloadEnvelopeTest envelope;
    status |= QTest::qExec(&envelope, argc, argv);
    return status;
}
