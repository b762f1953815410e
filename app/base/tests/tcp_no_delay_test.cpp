// The program's socket wrapper, linked into this test as into the program: the
// TCP sockets Qt opens send at once, the others are left as the system makes them.
#include <QHostAddress>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

namespace {

// TCP_NODELAY of a socket: 1 on, 0 off, -1 when the socket has no such option.
int noDelay(qintptr descriptor) {
    int value = 0;
    socklen_t size = sizeof value;
    if (getsockopt(int(descriptor), IPPROTO_TCP, TCP_NODELAY, &value, &size) != 0)
        return -1;
    return value ? 1 : 0;
}

}  // namespace

class TcpNoDelayTest : public QObject {
    Q_OBJECT

private slots:
    void tcpSocketsSendAtOnce_data() {
        QTest::addColumn<QHostAddress>("address");
        QTest::newRow("IPv4") << QHostAddress(QHostAddress::LocalHost);
        QTest::newRow("IPv6") << QHostAddress(QHostAddress::LocalHostIPv6);
    }

    void tcpSocketsSendAtOnce() {
        QFETCH(QHostAddress, address);
        QTcpServer server;
        if (!server.listen(address))
            QSKIP("no loopback address of this family");
        QTcpSocket client;
        client.connectToHost(address, server.serverPort());
        QVERIFY(client.waitForConnected(5000));
        QCOMPARE(noDelay(client.socketDescriptor()), 1);
    }

    void otherSocketsAreLeftAlone() {
        QUdpSocket datagrams;
        QVERIFY(datagrams.bind(QHostAddress::LocalHost));
        QCOMPARE(noDelay(datagrams.socketDescriptor()), -1);
        QLocalServer server;
        QVERIFY(server.listen(QStringLiteral("korvi-tcp-no-delay-test-%1").arg(QCoreApplication::applicationPid())));
        QLocalSocket local;
        local.connectToServer(server.serverName());
        QVERIFY(local.waitForConnected(5000));
        QCOMPARE(noDelay(local.socketDescriptor()), -1);
    }
};

QTEST_GUILESS_MAIN(TcpNoDelayTest)
#include "tcp_no_delay_test.moc"
