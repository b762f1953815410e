#include <QCoreApplication>

#include "service_envelope_test.h"
#include "tests/run_test_objects.h"
#include "text_cipher_test.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TextCipherTest cipher;
    PayloadEnvelopeTest envelope;
    return runTestObjects(argc, argv, {&cipher, &envelope});
}
