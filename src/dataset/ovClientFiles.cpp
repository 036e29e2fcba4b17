// The dataset's file methods: the only place where the dataset meets the file codecs.
#include "ovClientU.h"

#include "DataFiles.h"

void TovClient::SaveDataFile(const QString &fileName, TCompressionLevel level)
{
    // The bytes are ready before the file is touched.
    writeFileAtomically(fileName, DataFileBytes(level));
}

QByteArray TovClient::DataFileBytes(TCompressionLevel level)
{
    checkActive();
    CheckBrowseMode();
    // Without a pending change log the rows are the records' values as they stand: they are
    // encoded where they are rather than copied into a packet first, which for a large table
    // would hold every value twice.
    std::vector<const TField *> stored;
    const packet::DataPacket header = packetHeader(stored);
    const auto whole = [&] {
        for (const TRecord *r : m_all)
            if (r->values.size() != stored.size())
                return false;
        return true;
    };
    if (m_changeLog.empty() && storedInOrder(stored) && whole())
        return containerBytes(header, m_all.size(), [this](std::size_t i) {
            return TRowView{packet::rsUnchanged, &m_all[i]->values, nullptr};
        }, level);
    return containerBytes(Data(), level);
}

void TovClient::LoadDataFile(const QString &fileName)
{
    // Nothing is assigned until the whole file has been read and decoded.
    SetData(loadPacketFile(fileName));
}

void TovClient::SaveToFile(const QString &fileName, TDataPacketFormat format)
{
    const packet::DataPacket packet = Data();
    switch (format) {
    case TDataPacketFormat::dfBinary:
        savePlainBinaryFile(fileName, packet);
        break;
    case TDataPacketFormat::dfXML:
        savePlainXmlFile(fileName, packet, XmlEncoding::CodePage);
        break;
    case TDataPacketFormat::dfXMLUTF8:
        savePlainXmlFile(fileName, packet, XmlEncoding::Utf8);
        break;
    }
}

void TovClient::LoadFromFile(const QString &fileName)
{
    SetData(loadPacketFile(fileName));
}
