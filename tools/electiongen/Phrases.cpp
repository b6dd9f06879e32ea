/*
 * Supplies the built-in wording in English, Spanish, French and Portuguese. Two separate tables
 * hold it: screen texts listed by number with a look, and short phrases found by key. Both keep
 * their four wordings in the same language order, and LanguageIndex is the one place here that
 * maps a language code to a position in it. A new language therefore needs a new column in every
 * row of both tables as well as a new code there. The strings hold accented letters, so they must
 * go through Utf8ToCp1252 before they can serve as download bytes.
 */
#include "Phrases.h"

#include <array>
#include <map>
#include <stdexcept>

namespace electiongen {
namespace {

// Gives the column of a language: 0 English, 1 Spanish, 2 French, 3 Portuguese. The result is
// always within 0 to 3, which lets Phrase index its arrays without a check. The comparison is
// exact, so "es" gives 1 while "ES" or "es-MX" falls through to 0.
int LanguageIndex(const std::string& code) {
    if (code == "es")
        return 1;
    if (code == "fr")
        return 2;
    if (code == "pt")
        return 3;
    // "en" has no test of its own; it shares this fallback with the empty code and every unknown
    // one, so a language without wording here gets English instead of an error.
    return 0;
}

}  // namespace

// Each row holds a text number, a look and the four wordings in LanguageIndex order. The numbers
// are unique but not sorted: 310 and 320 stand between 120 and 130, so a search must not assume
// ascending order. Rows 150, 165 and 190 carry printf-style places, and every translation has to
// keep the same ones in the same order; row 150 needs two %d in each language. Captions named
// inside a message, such as Next Page in row 100, repeat the wording of their own rows (here 140),
// so change both together.
const std::vector<ScreenTextDefault>& ScreenTextDefaults() {
    using enum TextLook;
    // Labels and the greeting stand in boxes one line high, so their texts
    // are kept to one line at the size a voter reads.
    static const std::vector<ScreenTextDefault> table = {
        {10, Label, {"Ballots Cast", "Boletas emitidas", "Bulletins déposés", "Cédulas depositadas"}},
        {20, Greeting, {"Welcome! The polls are open.", "¡Bienvenidos! Votación abierta.", "Bienvenue ! Le vote est ouvert.", "Bem-vindo! A votação está aberta."}},
        {30, Message, {"Please insert your voter card into the card reader.", "Inserte su tarjeta de votante en el lector de tarjetas.", "Veuillez insérer votre carte d'électeur dans le lecteur.", "Insira o seu cartão de eleitor no leitor de cartões."}},
        {40, Message, {"Reading your card. Please wait.", "Leyendo su tarjeta. Espere, por favor.", "Lecture de votre carte. Veuillez patienter.", "Lendo o seu cartão. Aguarde, por favor."}},
        {50, Caption, {"Please choose the language of your ballot.", "Elija el idioma de su boleta.", "Veuillez choisir la langue de votre bulletin.", "Escolha o idioma da sua cédula."}},
        {60, Caption, {"English", "Español", "Français", "Português"}},
        {70, Caption, {"Start", "Comenzar", "Commencer", "Iniciar"}},
        {80, Label, {"Election", "Elección", "Scrutin", "Eleição"}},
        {100, Message, {"Touch the box next to each choice you want. To change a choice, touch it again. Touch Next Page to go on. On the last page, Next Page takes you to review your ballot.",
                        "Toque la casilla junto a cada opción que desee. Para cambiar una opción, tóquela de nuevo. Toque Página siguiente para continuar. En la última página, Página siguiente lo lleva a revisar su boleta.",
                        "Touchez la case à côté de chaque choix. Pour changer un choix, touchez-le de nouveau. Touchez Page suivante pour continuer. À la dernière page, Page suivante vous mène à la vérification de votre bulletin.",
                        "Toque na caixa ao lado de cada escolha. Para mudar uma escolha, toque nela novamente. Toque em Próxima página para continuar. Na última página, Próxima página leva você a rever a sua cédula."}},
        {110, Label, {"When you are ready, touch Start.", "Cuando esté listo, toque Comenzar.", "Prêt à voter ? Touchez Commencer.", "Quando quiser, toque em Iniciar."}},
        {120, Caption, {"Start", "Comenzar", "Commencer", "Iniciar"}},
        {310, Label, {"Precinct", "Precinto", "Bureau", "Seção"}},
        {320, Label, {"Party", "Partido", "Parti", "Partido"}},
        {130, Caption, {"Previous Page", "Página anterior", "Page précédente", "Página anterior"}},
        {140, Caption, {"Next Page", "Página siguiente", "Page suivante", "Próxima página"}},
        {150, Caption, {"Page %d of %d", "Página %d de %d", "Page %d sur %d", "Página %d de %d"}},
        {160, Ballot, {"Write-in", "Candidato por escrito", "Candidat inscrit", "Candidato por escrito"}},
        {165, WriteIn, {"%s", "%s", "%s", "%s"}},
        {170, Message, {"Type the name of the person you want to vote for, then touch Done.", "Escriba el nombre de la persona por la que desea votar y toque Listo.", "Tapez le nom de la personne pour qui vous voulez voter, puis touchez Terminé.", "Digite o nome da pessoa em quem deseja votar e toque em Concluído."}},
        {180, Caption, {"Write-in candidate", "Candidato por escrito", "Candidat inscrit", "Candidato por escrito"}},
        {190, Caption, {"Write-in candidate, line %d", "Candidato por escrito, línea %d", "Candidat inscrit, ligne %d", "Candidato por escrito, linha %d"}},
        {200, Key, {"Back Space", "Retroceso", "Retour arrière", "Apagar"}},
        {210, Key, {"Space", "Espacio", "Espace", "Espaço"}},
        {220, Caption, {"Done", "Listo", "Terminé", "Concluído"}},
        {230, Message, {"Please review your choices. Touch Record Vote to cast your ballot, or Review Ballot to make changes.",
                        "Revise sus opciones. Toque Registrar voto para emitir su boleta, o Revisar boleta para hacer cambios.",
                        "Vérifiez vos choix. Touchez Enregistrer le vote pour déposer votre bulletin, ou Revoir le bulletin pour le modifier.",
                        "Reveja as suas escolhas. Toque em Registrar voto para depositar a sua cédula, ou em Rever cédula para fazer alterações."}},
        {235, Message, {"You have not made any choices. Touch Cast Blank Ballot to cast a ballot without choices, or Review Ballot to go back.",
                        "No ha hecho ninguna selección. Toque Emitir boleta en blanco para emitir una boleta sin selecciones, o Revisar boleta para volver.",
                        "Vous n'avez fait aucun choix. Touchez Déposer un bulletin blanc pour voter blanc, ou Revoir le bulletin pour revenir.",
                        "Você não fez nenhuma escolha. Toque em Depositar cédula em branco para votar em branco, ou em Rever cédula para voltar."}},
        {240, Message, {"Your ballot is being cancelled. Please wait.", "Su boleta se está cancelando. Espere, por favor.", "Votre bulletin est en cours d'annulation. Veuillez patienter.", "A sua cédula está sendo cancelada. Aguarde, por favor."}},
        {250, Message, {"Recording your ballot. Please wait.", "Registrando su boleta. Espere, por favor.", "Enregistrement de votre bulletin. Veuillez patienter.", "Registrando a sua cédula. Aguarde, por favor."}},
        {260, Caption, {"Review Ballot", "Revisar boleta", "Revoir le bulletin", "Rever cédula"}},
        {270, Caption, {"Record Vote", "Registrar voto", "Enregistrer le vote", "Registrar voto"}},
        {275, Caption, {"Cast Blank Ballot", "Emitir boleta en blanco", "Déposer un bulletin blanc", "Depositar cédula em branco"}},
        {280, Caption, {"Cancel", "Cancelar", "Annuler", "Cancelar"}},
        {290, Message, {"Thank you for voting. Your ballot has been recorded. Please take your card.", "Gracias por votar. Su boleta ha sido registrada. Retire su tarjeta.", "Merci d'avoir voté. Votre bulletin a été enregistré. Veuillez reprendre votre carte.", "Obrigado por votar. A sua cédula foi registrada. Retire o seu cartão."}},
        {300, Message, {"Your ballot was cancelled. Please take your card to a poll worker.", "Su boleta fue cancelada. Lleve su tarjeta a un trabajador electoral.", "Votre bulletin a été annulé. Veuillez apporter votre carte à un agent du bureau de vote.", "A sua cédula foi cancelada. Leve o seu cartão a um mesário."}},
    };
    // The table is a function-local static, built on the first call and kept until the program
    // ends, so callers may hold on to the reference.
    return table;
}

// Looks up the row by key and then the column by language: "yes" with "fr" finds column 2 and
// returns "Oui", and with "de" it returns "Yes". The two arguments fail differently: an unknown
// language falls back to English, an unknown key throws. The {n} in "voteForN" is returned as it
// stands, so the caller has to put the number in.
std::string Phrase(const std::string& key, const std::string& languageCode) {
    // Built once, on the first call. The array type fixes four columns; a row with fewer wordings
    // would still compile and leave null pointers at its end, which cannot be turned into a
    // std::string, so every row must be filled.
    static const std::map<std::string, std::array<const char*, 4>> phrases = {
        {"voteFor1", {"Vote for one", "Vote por uno", "Votez pour un seul candidat", "Vote em um"}},
        {"voteForN", {"Vote for no more than {n}", "Vote por no más de {n}", "Votez pour {n} candidats au maximum", "Vote em no máximo {n}"}},
        {"voteYesNo", {"Vote Yes or No", "Vote Sí o No", "Votez Oui ou Non", "Vote Sim ou Não"}},
        {"yes", {"Yes", "Sí", "Oui", "Sim"}},
        {"no", {"No", "No", "Non", "Não"}},
        {"writeIn", {"Write-in", "Candidato por escrito", "Candidat inscrit", "Candidato por escrito"}},
        // A party's choice marks its candidates only where they are no more
        // than a contest allows: the voter chooses the rest.
        {"straightParty", {"Touch a party to vote for its candidates in the partisan contests. Where it has more "
                           "candidates than a contest allows, choose them yourself.",
                           "Toque un partido para votar por sus candidatos en las contiendas partidistas. Donde tenga "
                           "más candidatos de los permitidos, elíjalos usted.",
                           "Touchez un parti pour voter pour ses candidats dans les scrutins partisans. S'il en a plus "
                           "qu'un scrutin n'en permet, choisissez-les vous-même.",
                           "Toque em um partido para votar em seus candidatos nas disputas partidárias. Onde houver mais "
                           "candidatos do que o permitido, escolha-os você."}},
    };
    // find is used rather than operator[], which would not compile on a const map and on a
    // changeable one would quietly add an empty row for a mistyped key.
    auto it = phrases.find(key);
    if (it == phrases.end())
        throw std::invalid_argument("no phrase " + key);
    // The literal is copied into a new std::string, so the caller may change the result, for
    // instance to fill in {n}, without touching the table.
    return it->second[static_cast<std::size_t>(LanguageIndex(languageCode))];
}

}  // namespace electiongen
