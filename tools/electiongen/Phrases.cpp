#include "Phrases.h"

#include <array>
#include <map>
#include <stdexcept>

namespace electiongen {
namespace {

int LanguageIndex(const std::string& code) {
    if (code == "es")
        return 1;
    if (code == "fr")
        return 2;
    if (code == "pt")
        return 3;
    return 0;
}

}  // namespace

const std::vector<ScreenTextDefault>& ScreenTextDefaults() {
    static const std::vector<ScreenTextDefault> table = {
        {10, false, {"Ballots Cast", "Boletas emitidas", "Bulletins déposés", "Cédulas depositadas"}},
        {20, false, {"Welcome! The polls are open.", "¡Bienvenido! La votación está abierta.", "Bienvenue ! Le bureau de vote est ouvert.", "Bem-vindo! A votação está aberta."}},
        {30, false, {"Please insert your voter card into the card reader.", "Inserte su tarjeta de votante en el lector de tarjetas.", "Veuillez insérer votre carte d'électeur dans le lecteur.", "Insira o seu cartão de eleitor no leitor de cartões."}},
        {40, false, {"Reading your card. Please wait.", "Leyendo su tarjeta. Espere, por favor.", "Lecture de votre carte. Veuillez patienter.", "Lendo o seu cartão. Aguarde, por favor."}},
        {50, false, {"Please choose the language of your ballot.", "Elija el idioma de su boleta.", "Veuillez choisir la langue de votre bulletin.", "Escolha o idioma da sua cédula."}},
        {60, true, {"English", "Español", "Français", "Português"}},
        {70, true, {"Start", "Comenzar", "Commencer", "Iniciar"}},
        {80, false, {"Election:", "Elección:", "Élection :", "Eleição:"}},
        {100, false, {"Touch the box next to each choice you want. To change a choice, touch it again. Touch Next Page to go on. On the last page, Next Page takes you to review your ballot.",
                      "Toque la casilla junto a cada opción que desee. Para cambiar una opción, tóquela de nuevo. Toque Página siguiente para continuar. En la última página, Página siguiente lo lleva a revisar su boleta.",
                      "Touchez la case à côté de chaque choix. Pour changer un choix, touchez-le de nouveau. Touchez Page suivante pour continuer. À la dernière page, Page suivante vous mène à la vérification de votre bulletin.",
                      "Toque na caixa ao lado de cada escolha. Para mudar uma escolha, toque nela novamente. Toque em Próxima página para continuar. Na última página, Próxima página leva você a rever a sua cédula."}},
        {110, false, {"When you are ready to vote, touch Start.", "Cuando esté listo para votar, toque Comenzar.", "Lorsque vous êtes prêt à voter, touchez Commencer.", "Quando estiver pronto para votar, toque em Iniciar."}},
        {120, true, {"Start", "Comenzar", "Commencer", "Iniciar"}},
        {310, false, {"Precinct:", "Precinto:", "Bureau :", "Seção:"}},
        {320, false, {"Party:", "Partido:", "Parti :", "Partido:"}},
        {130, false, {"Previous Page", "Página anterior", "Page précédente", "Página anterior"}},
        {140, false, {"Next Page", "Página siguiente", "Page suivante", "Próxima página"}},
        {150, true, {"Page %d of %d", "Página %d de %d", "Page %d sur %d", "Página %d de %d"}},
        {160, false, {"Write-in", "Candidato por escrito", "Candidat inscrit", "Candidato por escrito"}},
        {165, false, {"%s", "%s", "%s", "%s"}},
        {170, false, {"Type the name of the person you want to vote for, then touch Done.", "Escriba el nombre de la persona por la que desea votar y toque Listo.", "Tapez le nom de la personne pour qui vous voulez voter, puis touchez Terminé.", "Digite o nome da pessoa em quem deseja votar e toque em Concluído."}},
        {180, true, {"Write-in candidate", "Candidato por escrito", "Candidat inscrit", "Candidato por escrito"}},
        {190, true, {"Write-in candidate, line %d", "Candidato por escrito, línea %d", "Candidat inscrit, ligne %d", "Candidato por escrito, linha %d"}},
        {200, true, {"Back Space", "Retroceso", "Retour arrière", "Apagar"}},
        {210, true, {"Space", "Espacio", "Espace", "Espaço"}},
        {220, true, {"Done", "Listo", "Terminé", "Concluído"}},
        {230, false, {"Please review your choices. Touch Record Vote to cast your ballot, or Review Ballot to make changes.",
                      "Revise sus opciones. Toque Registrar voto para emitir su boleta, o Revisar boleta para hacer cambios.",
                      "Vérifiez vos choix. Touchez Enregistrer le vote pour déposer votre bulletin, ou Revoir le bulletin pour le modifier.",
                      "Reveja as suas escolhas. Toque em Registrar voto para depositar a sua cédula, ou em Rever cédula para fazer alterações."}},
        {235, false, {"You have not made any choices. Touch Cast Blank Ballot to cast a ballot without choices, or Review Ballot to go back.",
                      "No ha hecho ninguna selección. Toque Emitir boleta en blanco para emitir una boleta sin selecciones, o Revisar boleta para volver.",
                      "Vous n'avez fait aucun choix. Touchez Déposer un bulletin blanc pour voter blanc, ou Revoir le bulletin pour revenir.",
                      "Você não fez nenhuma escolha. Toque em Depositar cédula em branco para votar em branco, ou em Rever cédula para voltar."}},
        {240, false, {"Your ballot is being cancelled. Please wait.", "Su boleta se está cancelando. Espere, por favor.", "Votre bulletin est en cours d'annulation. Veuillez patienter.", "A sua cédula está sendo cancelada. Aguarde, por favor."}},
        {250, false, {"Recording your ballot. Please wait.", "Registrando su boleta. Espere, por favor.", "Enregistrement de votre bulletin. Veuillez patienter.", "Registrando a sua cédula. Aguarde, por favor."}},
        {260, true, {"Review Ballot", "Revisar boleta", "Revoir le bulletin", "Rever cédula"}},
        {270, true, {"Record Vote", "Registrar voto", "Enregistrer le vote", "Registrar voto"}},
        {275, true, {"Cast Blank Ballot", "Emitir boleta en blanco", "Déposer un bulletin blanc", "Depositar cédula em branco"}},
        {280, true, {"Cancel", "Cancelar", "Annuler", "Cancelar"}},
        {290, false, {"Thank you for voting. Your ballot has been recorded. Please take your card.", "Gracias por votar. Su boleta ha sido registrada. Retire su tarjeta.", "Merci d'avoir voté. Votre bulletin a été enregistré. Veuillez reprendre votre carte.", "Obrigado por votar. A sua cédula foi registrada. Retire o seu cartão."}},
        {300, false, {"Your ballot was cancelled. Please take your card to a poll worker.", "Su boleta fue cancelada. Lleve su tarjeta a un trabajador electoral.", "Votre bulletin a été annulé. Veuillez apporter votre carte à un agent du bureau de vote.", "A sua cédula foi cancelada. Leve o seu cartão a um mesário."}},
    };
    return table;
}

std::string Phrase(const std::string& key, const std::string& languageCode) {
    static const std::map<std::string, std::array<const char*, 4>> phrases = {
        {"voteFor1", {"Vote for one", "Vote por uno", "Votez pour un seul candidat", "Vote em um"}},
        {"voteForN", {"Vote for no more than {n}", "Vote por no más de {n}", "Votez pour {n} candidats au maximum", "Vote em no máximo {n}"}},
        {"voteYesNo", {"Vote Yes or No", "Vote Sí o No", "Votez Oui ou Non", "Vote Sim ou Não"}},
        {"yes", {"Yes", "Sí", "Oui", "Sim"}},
        {"no", {"No", "No", "Non", "Não"}},
        {"writeIn", {"Write-in", "Candidato por escrito", "Candidat inscrit", "Candidato por escrito"}},
        {"straightParty", {"Touch a party to vote for every candidate of that party in the partisan contests.",
                           "Toque un partido para votar por todos sus candidatos en las contiendas partidistas.",
                           "Touchez un parti pour voter pour tous ses candidats dans les scrutins partisans.",
                           "Toque em um partido para votar em todos os seus candidatos nas disputas partidárias."}},
        {"footer", {"When you have finished, touch Next Page on the last page to review your ballot.", "Cuando termine, toque Página siguiente en la última página para revisar su boleta.", "Lorsque vous avez terminé, touchez Page suivante à la dernière page pour vérifier votre bulletin.", "Quando terminar, toque em Próxima página na última página para rever a sua cédula."}},
    };
    auto it = phrases.find(key);
    if (it == phrases.end())
        throw std::invalid_argument("no phrase " + key);
    return it->second[static_cast<std::size_t>(LanguageIndex(languageCode))];
}

}  // namespace electiongen
