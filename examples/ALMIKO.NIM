 13.01.0000  Nuutti
 19.01.0000  Heikki, Henrik
 25.01.0000  Paavo, Pauli, Paavali
 28.01.0000  Kalle, Kaarle, Kaarlo
 24.02.0000  Matti, Mattias
 23.04.0000  Yrjö, Jyrki
 25.04.0000  Markus, Markku
 01.05.0000  Vappu, Valpuri
 18.05.0000  Erkki, Eerik
 24.06.0000  Juhani, Johannes
 29.06.0000  Pietari, Pekka
 02.07.0000  Maria
 22.07.0000  Leena, Matleena
 25.07.0000  Jaakko
 10.08.0000  Lauri
 24.08.0000  Perttu
 29.09.0000  Mikko, Mikael
 28.10.0000  Simo
 10.11.0000  Martti
 23.11.0000  Klemetti
 25.11.0000  Katariina, Kaisa
 30.11.0000  Antti, Antero
 06.12.0000  Niilo, Niklas, Nikolai
 09.12.0000  Anna, Anni
 13.12.0000  Lucia
 21.12.0000  Tuomas, Tuomo
 24.12.0000  Aatami, Eeva
 26.12.0000  Tapani, Teppo
 27.12.0000  Hannu, Hannes, Hans
 31.12.0000  Sylvester
