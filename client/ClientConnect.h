#pragma once

#include <QDialog>

namespace Ui {
class ClientConnectUI;
}

// Asks for the host and port of the server to connect to. After the dialog
// is accepted the caller reads host() and port().
class ClientConnect : public QDialog
{
    Q_OBJECT

public:
    ClientConnect(const QString& host, quint16 port, QWidget* parent = nullptr);
    ~ClientConnect() override;

    QString host() const;
    quint16 port() const;

private:
    Ui::ClientConnectUI* ui;
};
