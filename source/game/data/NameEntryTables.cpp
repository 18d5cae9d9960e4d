#include "source/game/data/NameEntryTables.h"

namespace Zapfield {

const std::string nameKeys[kNameKeyCount] = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J",  //
    "K", "L", "M", "N", "O", "P", "Q", "R", "S", "T",  //
    "U", "V", "W", "X", "Y", "Z", "-", "+", ".", " ",  //
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
};

const std::string countryNames[kCountryCount] = {
    "ALBANIA",      "ALGERIA",
    "ARGENTINA",    "ARMENIA",
    "AUSTRALIA",    "AUSTRIA",
    "BELARUS",      "BELGIUM",
    "BELIZE",       "BOSNIA",
    "BRAZIL",       "BULGARIA",
    "CANADA",       "CENTRAL AFRICAN REPUBLIC",
    "CHILE",        "CHINA",
    "COLOMBIA",     "CROATIA",
    "CUBA",         "CYPRUS",
    "CZECH REPUBLIC", "DENMARK",
    "EGYPT",        "EQUADOR",
    "ESTONIA",      "EUROPEAN UNION",
    "FINLAND",      "FRANCE",
    "GEORGIA",      "GERMANY",
    "GREECE",       "GREENLAND",
    "HONG KONG",    "HUNGARY",
    "ICELAND",      "INDIA",
    "INDONESIA",    "IRAN",
    "IRAQ",         "IRELAND",
    "ISRAEL",       "ITALY",
    "JAMAICA",      "JAPAN",
    "JORDAN",       "KAZAKHSTAN",
    "KOSOVO",       "LAOS",
    "LATVIA",       "LEBANON",
    "LIBYA",        "MALAYSIA",
    "MEXICO",       "MOLDOVA",
    "MONACO",       "NETHERLANDS",
    "NEW ZEALAND",  "NICARAGUA",
    "NORTHERN IRELAND", "NORWAY",
    "PANAMA",       "PERU",
    "PHILIPPINES",  "POLAND",
    "PORTUGAL",     "ROMANIA",
    "RUSSIA",       "SAUDI ARABIA",
    "SINGAPORE",    "SLOVAKIA",
    "SLOVENIA",     "SOUTH AFRICA",
    "SOUTH KOREA",  "SPAIN",
    "SWEDEN",       "SWITZERLAND",
    "SYRIA",        "TAIWAN",
    "THAILAND",     "TURKEY",
    "TURKMENISTAN", "UK",
    "UKRAINE",      "UNITED ARAB EMIRATES",
    "URUGUAY",      "USA",
    "UZBEKISTAN",   "VENEZUELA",
    "VIETNAM",
};

}  // namespace Zapfield
