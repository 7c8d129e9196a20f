<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>kestrix::CharSets</name>
    <message>
        <source>Lowercase</source>
        <translation>Kleinbuchstaben</translation>
    </message>
    <message>
        <source>Uppercase</source>
        <translation>Großbuchstaben</translation>
    </message>
    <message>
        <source>Numbers</source>
        <translation>Ziffern</translation>
    </message>
    <message>
        <source>Special</source>
        <translation>Sonderzeichen</translation>
    </message>
    <message>
        <source>Lowercase + Numbers</source>
        <translation>Kleinbuchstaben + Ziffern</translation>
    </message>
    <message>
        <source>Uppercase + Numbers</source>
        <translation>Großbuchstaben + Ziffern</translation>
    </message>
    <message>
        <source>Alphabetic</source>
        <translation>Buchstaben</translation>
    </message>
    <message>
        <source>Alphanumeric</source>
        <translation>Buchstaben + Ziffern</translation>
    </message>
    <message>
        <source>Alphanumeric + Special</source>
        <translation>Buchstaben + Ziffern + Sonderzeichen</translation>
    </message>
</context>
<context>
    <name>kestrix::Findings</name>
    <message>
        <source>Should protect you against %1.</source>
        <translation>Sollte Sie vor %1 schützen.</translation>
    </message>
    <message>
        <source>Password strength: %1 bits.</source>
        <translation>Passwortstärke: %1 Bit.</translation>
    </message>
    <message>
        <source>Increase the length of your password to 8 or more characters.</source>
        <translation>Verlängern Sie Ihr Passwort auf 8 oder mehr Zeichen.</translation>
    </message>
    <message>
        <source>Use upper case characters to increase the password strength.</source>
        <translation>Verwenden Sie Großbuchstaben, um das Passwort stärker zu machen.</translation>
    </message>
    <message>
        <source>Use lower case characters to increase the password strength.</source>
        <translation>Verwenden Sie Kleinbuchstaben, um das Passwort stärker zu machen.</translation>
    </message>
    <message>
        <source>Use special characters to increase the password strength.</source>
        <translation>Verwenden Sie Sonderzeichen, um das Passwort stärker zu machen.</translation>
    </message>
    <message>
        <source>Use numbers to increase the password strength.</source>
        <translation>Verwenden Sie Ziffern, um das Passwort stärker zu machen.</translation>
    </message>
    <message>
        <source>Password contains the extended ASCII characters</source>
        <translation>Das Passwort enthält Zeichen außerhalb von ASCII</translation>
    </message>
    <message>
        <source>Password contains the dictionary word &quot;%1&quot;</source>
        <translation>Das Passwort enthält das Wörterbuchwort „%1“</translation>
    </message>
    <message>
        <source>Password contains %1 adjacent characters in sequence (&quot;%2&quot;)</source>
        <translation>Das Passwort enthält %1 auf der Tastatur benachbarte Zeichen in Folge („%2“)</translation>
    </message>
    <message>
        <source>Password contains %1 alphabetic characters in sequence (&quot;%2&quot;)</source>
        <translation>Das Passwort enthält %1 Zeichen in alphabetischer Folge („%2“)</translation>
    </message>
    <message>
        <source>Password contains %1 repeating characters (%2)</source>
        <translation>Das Passwort enthält %1 wiederholte Zeichen (%2)</translation>
    </message>
    <message>
        <source>This is a common leaked password in disguise (&quot;%1&quot;).</source>
        <translation>Dies ist ein verbreitetes, geleaktes Passwort in Verkleidung („%1“).</translation>
    </message>
    <message>
        <source>This is one of the most common leaked passwords.</source>
        <translation>Dies ist eines der häufigsten geleakten Passwörter.</translation>
    </message>
    <message>
        <source>This password has appeared %1 time in data breaches.</source>
        <translation>Dieses Passwort ist %1-mal in Datenlecks aufgetaucht.</translation>
    </message>
    <message>
        <source>This password has appeared %1 times in data breaches.</source>
        <translation>Dieses Passwort ist %1-mal in Datenlecks aufgetaucht.</translation>
    </message>
    <message>
        <source>This password appears in the breach list.</source>
        <translation>Dieses Passwort steht in der Liste der Datenlecks.</translation>
    </message>
    <message>
        <source>Should protect you against nobody: this password is known to attackers.</source>
        <translation>Sollte Sie vor niemandem schützen: Angreifer kennen dieses Passwort.</translation>
    </message>
</context>
<context>
    <name>kestrix::TAlphaDialog</name>
    <message>
        <source>Confirm</source>
        <translation>Bestätigen</translation>
    </message>
    <message>
        <source>Question</source>
        <translation>Frage</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warnung</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Fehler</translation>
    </message>
</context>
<context>
    <name>kestrix::TDlgAbout</name>
    <message>
        <source>About</source>
        <translation>Über Kestrix</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>Hinweis</translation>
    </message>
    <message>
        <source>Free software, without any warranty.</source>
        <translation>Freie Software, ohne jede Gewährleistung.</translation>
    </message>
    <message>
        <source>Web site</source>
        <translation>Website</translation>
    </message>
    <message>
        <source>Opens the web site; Enter or Space</source>
        <translation>Öffnet die Website; Eingabe- oder Leertaste</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Version: %1 (Build %2)</source>
        <translation>Version: %1 (Build %2)</translation>
    </message>
</context>
<context>
    <name>kestrix::TEditorMenu</name>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>Ausschneiden</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Alles auswählen</translation>
    </message>
</context>
<context>
    <name>kestrix::TIssueModel</name>
    <message>
        <source>Suggestion: %1</source>
        <translation>Vorschlag: %1</translation>
    </message>
    <message>
        <source>Warning: %1</source>
        <translation>Warnung: %1</translation>
    </message>
</context>
<context>
    <name>kestrix::TPasswordModel</name>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Bits</source>
        <translation>Bit</translation>
    </message>
    <message>
        <source>Quality</source>
        <translation>Qualität</translation>
    </message>
    <message>
        <source>%1 bits</source>
        <translation>%1 Bit</translation>
    </message>
    <message>
        <source>quality %1</source>
        <translation>Qualität %1</translation>
    </message>
</context>
<context>
    <name>kestrix::TTitleBar</name>
    <message>
        <source>Minimize</source>
        <translation>Minimieren</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
</context>
<context>
    <name>kestrix::TfrmMain</name>
    <message>
        <source>Save Passwords</source>
        <translation>Passwörter speichern</translation>
    </message>
    <message>
        <source>Text Files (*.txt)</source>
        <translation>Textdateien (*.txt)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Breach List</source>
        <translation>Liste der Datenlecks</translation>
    </message>
    <message>
        <source>Look passwords up in a downloaded breach list: a single file, a filter made from one, or a folder of range files.</source>
        <translation>Passwörter in einer heruntergeladenen Liste aus Datenlecks nachschlagen:
einer einzelnen Datei, einem daraus erstellten Filter oder einem Ordner
mit Bereichsdateien.</translation>
    </message>
    <message>
        <source>File...|Folder...|Cancel</source>
        <extracomment>The dialog&apos;s buttons, separated by &quot;|&quot;.</extracomment>
        <translation>Datei...|Ordner...|Abbrechen</translation>
    </message>
    <message>
        <source>Characters in each password, 3 to 100</source>
        <translation>Zeichen je Passwort, 3 bis 100</translation>
    </message>
    <message>
        <source>Passwords to generate, 1 to 1000</source>
        <translation>Zu erzeugende Passwörter, 1 bis 1000</translation>
    </message>
    <message>
        <source>The characters passwords are made of</source>
        <translation>Die Zeichen, aus denen die Passwörter bestehen</translation>
    </message>
    <message>
        <source>Makes passwords easier to read out</source>
        <translation>Macht Passwörter leichter vorlesbar</translation>
    </message>
    <message>
        <source>Generates the passwords</source>
        <translation>Erzeugt die Passwörter</translation>
    </message>
    <message>
        <source>Stops generating passwords</source>
        <translation>Hält das Erzeugen der Passwörter an</translation>
    </message>
    <message>
        <source>Passwords</source>
        <translation>Passwörter</translation>
    </message>
    <message>
        <source>Generated passwords with their strength in bits and quality; Enter checks the selected one, Ctrl+C copies it</source>
        <translation>Erzeugte Passwörter mit ihrer Stärke in Bit und ihrer Qualität; die Eingabetaste prüft das ausgewählte, Strg+C kopiert es</translation>
    </message>
    <message>
        <source>Allowed character tools</source>
        <translation>Werkzeuge für die erlaubten Zeichen</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Enter checks the password</source>
        <translation>Die Eingabetaste prüft das Passwort</translation>
    </message>
    <message>
        <source>Checks the strength of the password</source>
        <translation>Prüft die Stärke des Passworts</translation>
    </message>
    <message>
        <source>Password strength</source>
        <translation>Passwortstärke</translation>
    </message>
    <message>
        <source>Findings</source>
        <translation>Ergebnisse</translation>
    </message>
    <message>
        <source>Strength, verdict, suggestions and warnings for the password</source>
        <translation>Stärke, Urteil, Vorschläge und Warnungen zum Passwort</translation>
    </message>
    <message>
        <source>Generate Passwords</source>
        <translation>Passwörter erzeugen</translation>
    </message>
    <message>
        <source>Check Password Strength</source>
        <translation>Passwortstärke prüfen</translation>
    </message>
    <message>
        <source>Move the mouse pointer chaotically to increase entropy</source>
        <translation>Bewegen Sie die Maus chaotisch für mehr Entropie</translation>
    </message>
    <message>
        <source>Entropy digest</source>
        <translation>Entropie-Prüfsumme</translation>
    </message>
    <message>
        <source>Generate</source>
        <translation>Erzeugen</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Anhalten</translation>
    </message>
    <message>
        <source>Save Passwords...</source>
        <translation>Passwörter speichern...</translation>
    </message>
    <message>
        <source>Copy To Clipboard</source>
        <translation>In die Zwischenablage kopieren</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Breach List...</source>
        <translation>Liste der Datenlecks...</translation>
    </message>
    <message>
        <source>No Breach List</source>
        <translation>Keine Liste der Datenlecks</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>On-line Help...</source>
        <translation>Online-Hilfe...</translation>
    </message>
    <message>
        <source>Send Feedback...</source>
        <translation>Rückmeldung senden...</translation>
    </message>
    <message>
        <source>Check For Updates...</source>
        <translation>Nach Aktualisierungen suchen...</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über Kestrix</translation>
    </message>
    <message>
        <source>Length:</source>
        <translation>Länge:</translation>
    </message>
    <message>
        <source>Number:</source>
        <translation>Anzahl:</translation>
    </message>
    <message>
        <source>Allowed Characters:</source>
        <translation>Erlaubte Zeichen:</translation>
    </message>
    <message>
        <source>Presets</source>
        <translation>Vorlagen</translation>
    </message>
    <message>
        <source>Include Characters</source>
        <translation>Zeichen hinzufügen</translation>
    </message>
    <message>
        <source>Exclude Characters</source>
        <translation>Zeichen entfernen</translation>
    </message>
    <message>
        <source>Readable</source>
        <translation>Lesbar</translation>
    </message>
    <message>
        <source>Enter a password and click the &quot;Check&quot; button:</source>
        <translation>Geben Sie ein Passwort ein und klicken Sie auf „Prüfen“:</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Prüfen</translation>
    </message>
    <message>
        <source>Weak password</source>
        <translation>Schwaches Passwort</translation>
    </message>
    <message>
        <source>Strong password</source>
        <translation>Starkes Passwort</translation>
    </message>
    <message>
        <source>The allowed chars can be at most %1 characters long, line breaks counting two.</source>
        <translation>Die erlaubten Zeichen dürfen höchstens %1 Zeichen lang sein; ein Zeilenumbruch zählt doppelt.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Look-alike Characters</source>
        <translation>Ähnlich aussehende Zeichen</translation>
    </message>
    <message>
        <source>Replaces the allowed characters by a preset set</source>
        <translation>Ersetzt die erlaubten Zeichen durch eine Vorlage</translation>
    </message>
    <message>
        <source>Include</source>
        <translation>Hinzufügen</translation>
    </message>
    <message>
        <source>Adds a class of characters to the allowed characters</source>
        <translation>Fügt den erlaubten Zeichen eine Zeichenklasse hinzu</translation>
    </message>
    <message>
        <source>Exclude</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Removes a class of characters from the allowed characters</source>
        <translation>Entfernt eine Zeichenklasse aus den erlaubten Zeichen</translation>
    </message>
    <message>
        <source>The breach list could not answer for this password, which was looked up in the built-in list alone:
%1</source>
        <translation>Die Liste der Datenlecks konnte zu diesem Passwort nichts sagen; es wurde nur in der eingebauten Liste nachgeschlagen:
%1</translation>
    </message>
    <message>
        <source>The breach list cannot be used:
%1</source>
        <translation>Die Liste der Datenlecks kann nicht verwendet werden:
%1</translation>
    </message>
    <message>
        <source>Please specify the allowed chars.</source>
        <translation>Bitte geben Sie die erlaubten Zeichen an.</translation>
    </message>
    <message>
        <source>The passwords were not saved to &quot;%1&quot;:
%2.</source>
        <translation>Die Passwörter wurden nicht in „%1“ gespeichert:
%2.</translation>
    </message>
    <message>
        <source>Please specify a password.</source>
        <translation>Bitte geben Sie ein Passwort an.</translation>
    </message>
    <message>
        <source>These characters cannot be rated: %1</source>
        <translation>Diese Zeichen können nicht bewertet werden: %1</translation>
    </message>
    <message>
        <source>1 password generated</source>
        <translation>1 Passwort erzeugt</translation>
    </message>
    <message>
        <source>%1 passwords generated</source>
        <translation>%1 Passwörter erzeugt</translation>
    </message>
    <message>
        <source>Weak password to strong password</source>
        <translation>Schwaches bis starkes Passwort</translation>
    </message>
</context>
<context>
    <name>kestrix::Verdicts</name>
    <message>
        <source>nobody</source>
        <translation>niemandem</translation>
    </message>
    <message>
        <source>younger brother or sister</source>
        <translation>dem jüngeren Bruder oder der jüngeren Schwester</translation>
    </message>
    <message>
        <source>most people</source>
        <translation>den meisten Menschen</translation>
    </message>
    <message>
        <source>impatient script kiddies</source>
        <translation>ungeduldigen Script-Kiddies</translation>
    </message>
    <message>
        <source>patient script kiddies</source>
        <translation>geduldigen Script-Kiddies</translation>
    </message>
    <message>
        <source>undedicated hackers</source>
        <translation>halbherzigen Hackern</translation>
    </message>
    <message>
        <source>dedicated hackers</source>
        <translation>entschlossenen Hackern</translation>
    </message>
    <message>
        <source>most corporations</source>
        <translation>den meisten Konzernen</translation>
    </message>
    <message>
        <source>most governments</source>
        <translation>den meisten Regierungen</translation>
    </message>
    <message>
        <source>today&apos;s world</source>
        <translation>der heutigen Welt</translation>
    </message>
    <message>
        <source>tomorrow&apos;s world</source>
        <translation>der Welt von morgen</translation>
    </message>
    <message>
        <source>mortal civilizations</source>
        <translation>sterblichen Zivilisationen</translation>
    </message>
</context>
</TS>
