#pragma once

// Adds the certificates of the CA file that SSL_CERT_FILE names to Qt Network's
// default configuration, beside the system's, so that a private CA (the
// stand-in's) is trusted the way OpenSSL's own clients trust it. Verification
// stays on: nothing else is accepted. Returns the number of certificates added.
int trustCaFileFromEnvironment();

// Loads the TLS back end and trusts the CA file as above, once per process: the
// account requests need both, the window before them neither.
void readyTls();
