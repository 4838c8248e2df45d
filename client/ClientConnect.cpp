/*
 * Shows the given host and port in the generated form, closes as accepted or rejected from its two
 * buttons, and afterwards hands back the edited values through host() and port().
 */
#include "client/ClientConnect.h"

#include "client/KandorelLogging.h"
#include "ui_ClientConnectUI.h"

#include <QDebug>

ClientConnect::ClientConnect(const QString& host, quint16 port, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      ui(new Ui::ClientConnectUI)
{
    ui->setupUi(this);
    ui->host->setText(host);
    ui->port->setValue(port);
    connect(ui->Bset, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->Bcancel, &QPushButton::clicked, this, &QDialog::reject);
}

ClientConnect::~ClientConnect()
{
    qCDebug(lcKandorel, "~Con");
    // The form was allocated in the constructor and is held by a raw pointer, so it is freed here.
    delete ui;
}

QString ClientConnect::host() const
{
    return ui->host->text();
}

quint16 ClientConnect::port() const
{
    return quint16(ui->port->value());
}
