// The label table marks red exactly the labels the encoder leaves out of a
// message's groups: the groups the encoder sends, read back by the
// independent decoder, hold the packing of the other labels.
#include "RdsTestDecoder.h"
#include "board/RdsEncoder.h"
#include "tmc/page/TMCLblModel.h"

#include <QBrush>
#include <QTest>

namespace {

constexpr int kOnly = 60;        // groups per minute of group 8A alone
constexpr int kTuningGroups = 2; // provider name before the messages

// Runs the real encoder with one TMC message carrying these labels and returns the free bits of
// each group after the message's first one, as the test decoder reads them back.
QList<quint32> sentFreeBits(const QList<quint32>& labels)
{
    RDSSource s;
    s.pi = 0xD311;
    // Clearing gmin leaves group 8 the only group type switched on.
    s.gmin.clear();
    s.gmin[8].on = 1;
    s.gmin[8].rate[0] = kOnly;
    s.mode = 0x01;
    RdsEncoder encoder;
    encoder.setSource(s, 95.8);
    TMCMessage m;
    m.event = 1;
    m.location = 2;
    m.send = TMCMessage::Yes;
    m.labels = labels;
    TMCSource tmc;
    tmc.used = 1;
    tmc.rpt = 1;
    tmc.messages = {m};
    encoder.setTMCSource(tmc);
    RdsTestDecoder decoder;
    // Generates the tuning groups, the message's first group and up to kMaxGroups following
    // groups, enough to read back the longest packing the model allows.
    const int groups = kTuningGroups + 1 + TMCLblModel::kMaxGroups;
    for (int i = 0; i < groups; ++i) {
        quint8 out[13];
        encoder.generate(out);
        decoder.add(out);
    }
    QList<quint32> words;
    // Starts past the tuning groups and the first group, whose free bits are not collected.
    for (int i = kTuningGroups + 1; i < decoder.all.size(); ++i) {
        const auto group = RdsTestDecoder::tmcGroup(decoder.all.at(i));
        // Stops before any tuning, first or single group, so only the message's following groups
        // are collected.
        if (group.tuning || group.first || group.single)
            break;
        words.append(group.freeBits);
        // The group with sequence 0 is kept and ends the list.
        if (group.sequence == 0)
            break;
    }
    return words;
}

quint32 label(int number, int value)
{
    return TMCLblModel::makeLabel(number, quint32(value));
}

} // namespace

class TestTmcLabelPacking : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives the labels and the first row expected red; every row from it on must be red,
    // so a small label after the first one left out stays red too.
    void redRowsAreThoseLeftOut_data()
    {
        QTest::addColumn<QList<quint32>>("labels");
        QTest::addColumn<int>("firstRed"); // -1: none
        QTest::newRow("twelve speed limits, 108 bits") << QList<quint32>(12, label(3, 4)) << -1;
        QTest::newRow("six destinations, the sixth ends at 120 bits")
            << QList<quint32>(6, label(11, 1000)) << 5;
        QTest::newRow("a small label after the first left out")
            << QList<quint32>{label(11, 1), label(11, 2), label(11, 3), label(11, 4),
                              label(11, 5), label(3, 7),  label(11, 6), label(14, 0)}
            << 6;
        QTest::newRow("exactly 112 bits, then one more")
            << QList<quint32>{label(11, 1), label(11, 2), label(11, 3), label(11, 4), label(9, 401),
                              label(3, 1),  label(14, 0), label(14, 0), label(3, 2)}
            << 8;
    }
    void redRowsAreThoseLeftOut()
    {
        QFETCH(QList<quint32>, labels);
        QFETCH(int, firstRed);
        TMCLblModel model;
        model.setLabels(labels, 1);
        for (int row = 0; row < labels.size(); ++row) {
            const QVariant background = model.index(row, 1).data(Qt::BackgroundRole);
            // A row counts as red only when its background brush in column 1 is exactly Qt::red.
            const bool red = background.value<QBrush>().color() == QColor(Qt::red);
            QCOMPARE(red, firstRed >= 0 && row >= firstRed);
        }
        // Labels before the first red row are the ones sent; with no red row, all of them are.
        const int sent = firstRed < 0 ? int(labels.size()) : firstRed;
        TMCLblModel fitting;
        // A model given only the sent labels must pack them into the same groups the encoder
        // sends, which ties the red marks to what the encoder leaves out.
        fitting.setLabels(labels.mid(0, sent), 1);
        QCOMPARE(sentFreeBits(labels), fitting.groups());
    }
};

QTEST_MAIN(TestTmcLabelPacking)
#include "tst_tmclabelpacking.moc"
