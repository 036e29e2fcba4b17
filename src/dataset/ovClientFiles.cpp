// The dataset's file methods: the only place where the dataset meets the file codecs.
#include "ovClientU.h"

#include "DataFiles.h"

void TovClient::SaveDataFile(const QString &fileName, TCompressionLevel level)
{
    // The packet is taken (and compressed) before the file is touched.
    savePacketFile(fileName, Data(), level);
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
