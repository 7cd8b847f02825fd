<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru">
<context>
    <name>brovanta::DesktopServices</name>
    <message>
        <source>Типа ошибка ф программе... по причине моей лени делать защиту от дурака!
<byte value="xd"/>Чтобы её избежать в дальнейшем просто больше не делайте так как вы сделали!</source>
        <translation>Sort of an error in the program... I was too lazy to make it foolproof!
<byte value="xd"/>To avoid it from now on, just do not do again what you just did!</translation>
    </message>
    <message>
        <source>Не удалось открыть страницу %1: нет программы для её просмотра (браузер, xdg-utils)</source>
        <translation>Unable to open the page %1: there is no program to show it (a browser, xdg-utils)</translation>
    </message>
</context>
<context>
    <name>brovanta::GuiRunView</name>
    <message>
        <source>Внимание</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Директория с таким именем уже существует!
<byte value="xd"/>Произвести в неё запись файлов ?</source>
        <translation>A folder with this name already exists!
<byte value="xd"/>Write the files into it?</translation>
    </message>
    <message>
        <source>Файлы успешно обработаны!</source>
        <translation>Files processed successfully!</translation>
    </message>
    <message>
        <source>
<byte value="xd"/>Просмотреть результат ?</source>
        <translation>
<byte value="xd"/>View the result?</translation>
    </message>
    <message numerus="yes">
        <source>Папки миниатюр уже существуют в альбомах: %n.
<byte value="xd"/>Произвести в них запись файлов ?</source>
        <translation>
            <numerusform>%n album already has its thumbnail folder!
<byte value="xd"/>Write the files into it?</numerusform>
            <numerusform>%n albums already have their thumbnail folders!
<byte value="xd"/>Write the files into them?</numerusform>
        </translation>
    </message>
    <message>
        <source>не пройдено: %1</source>
        <translation>not followed: %1</translation>
    </message>
    <message>
        <source>не вошли в галерею фото в папке миниатюр: %1</source>
        <translation>left out, photos inside a thumbnail folder: %1</translation>
    </message>
    <message>
        <source>не вошли в галерею файлы других форматов: %1 (%2); их берёт дополнение «Фото в других форматах»</source>
        <translation>left out for their format: %1 (%2); the extra “Photos in other formats” takes them</translation>
    </message>
</context>
<context>
    <name>brovanta::RunMessages</name>
    <message>
        <source>файл HEIF/AVIF не читается: %1</source>
        <translation>the HEIF/AVIF file can&apos;t be read: %1</translation>
    </message>
    <message>
        <source>в файле HEIF/AVIF нет размеров изображения</source>
        <translation>the HEIF/AVIF file gives no picture size</translation>
    </message>
    <message>
        <source>в файле HEIF изображения ссылаются друг на друга по кругу или слишком глубоко</source>
        <translation>the images in the HEIF file refer to each other in a circle or too deeply</translation>
    </message>
    <message>
        <source>изображение HEIF собрано из слишком многих частей (больше %1)</source>
        <translation>the HEIF picture is made of too many parts (more than %1)</translation>
    </message>
    <message>
        <source>Файлы успешно обработаны!</source>
        <translation>Files processed successfully!</translation>
    </message>
    <message>
        <source>
<byte value="xd"/>Конвертирование изображений завершено.</source>
        <translation>
<byte value="xd"/>The pictures have been converted.</translation>
    </message>
    <message>
        <source>Ошибка создания файла %1</source>
        <translation>Error creating the file %1</translation>
    </message>
    <message>
        <source>Не удаётся записать %1: %2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>В имени файла %1 есть байт, который не является символом ни в Windows-1251, ни в UTF-8; переименуйте фотографию</source>
        <translation>The file name %1 holds a byte that is no character in Windows-1251 or UTF-8; rename the photo</translation>
    </message>
    <message>
        <source>Имя файла %1 читается в Windows-1251 как %2, имя другой фотографии; переименуйте одну из них</source>
        <translation>The file name %1 reads in Windows-1251 as %2, the name of another photo; rename one of them</translation>
    </message>
    <message>
        <source>Не удаётся прочитать содержимое папки %1: %2</source>
        <translation>Cannot list the folder %1: %2</translation>
    </message>
    <message>
        <source>Не удаётся открыть папку альбома %1: %2</source>
        <translation>Cannot open the album folder %1: %2</translation>
    </message>
    <message>
        <source>Папка альбома %1 заменена ссылкой, которая ведёт в %2: альбом через ссылку не записывается.</source>
        <translation>The album folder %1 was replaced by a link that leads to %2: an album is never written through a link.</translation>
    </message>
    <message>
        <source>Не удаётся открыть %1: %2</source>
        <translation>Cannot open %1: %2</translation>
    </message>
    <message>
        <source>Не удаётся прочитать %1: %2</source>
        <translation>Cannot read %1: %2</translation>
    </message>
    <message>
        <source>Не удаётся прочитать %1: это не обычный файл</source>
        <translation>Cannot read %1: not a regular file</translation>
    </message>
    <message>
        <source>это ссылка на %1, которого нет</source>
        <translation>it is a link to %1, which is not there</translation>
    </message>
    <message>
        <source>это не обычный файл</source>
        <translation>it is not a regular file</translation>
    </message>
    <message>
        <source>на этом месте папка с тем же именем</source>
        <translation>a folder of that name is in the way</translation>
    </message>
    <message>
        <source>файл только для чтения</source>
        <translation>the file is read-only</translation>
    </message>
    <message>
        <source>файл не открыт</source>
        <translation>the file is not open</translation>
    </message>
    <message>
        <source>Папка миниатюр &quot;%1&quot; — это ссылка: %2 ведёт в %3. Миниатюры записываются только в настоящую папку внутри папки фотографий.</source>
        <translation>The thumbnail folder &quot;%1&quot; is a link: %2 leads to %3. Thumbnails are written only into a real folder inside the photo folder.</translation>
    </message>
    <message>
        <source>Не удаётся создать папку миниатюр %1: на её месте файл</source>
        <translation>Cannot create the thumbnail folder %1: a file of that name is in the way</translation>
    </message>
    <message>
        <source>Не удаётся создать папку %1: на её месте файл</source>
        <translation>Cannot create the folder %1: a file of that name is in the way</translation>
    </message>
    <message>
        <source>Не удаётся открыть папку миниатюр %1: %2</source>
        <translation>Cannot open the thumbnail folder %1: %2</translation>
    </message>
    <message>
        <source>Галерею папки %1 сейчас записывает другой запуск; ничего не изменено. Повторите, когда он закончится.</source>
        <translation>Another run is writing the gallery of %1 now; nothing was changed. Try again when it has finished.</translation>
    </message>
    <message>
        <source>Имя папки миниатюр &quot;%1&quot; недопустимо</source>
        <translation>The thumbnail folder name &quot;%1&quot; is not allowed</translation>
    </message>
    <message>
        <source>Не удаётся создать папку миниатюр %1: %2</source>
        <translation>Cannot create the thumbnail folder %1: %2</translation>
    </message>
    <message>
        <source>Не удаётся создать папку миниатюр %1: в папку нельзя записывать</source>
        <translation>Cannot create the thumbnail folder %1: the folder cannot be written to</translation>
    </message>
    <message>
        <source>Папка миниатюр &quot;%1&quot; — это сама папка фотографий: миниатюры заменили бы фотографии.</source>
        <translation>The thumbnail folder &quot;%1&quot; is the photo folder itself; its thumbnails would replace the photos.</translation>
    </message>
    <message>
        <source>Не удаётся создать папку %1: %2</source>
        <translation>Cannot create the folder %1: %2</translation>
    </message>
    <message>
        <source>Имя папки миниатюр &quot;%1&quot; недопустимо: это должна быть папка внутри папки фотографий, без &quot;..&quot;. Измените его в окне настроек.</source>
        <translation>The thumbnail folder name &quot;%1&quot; is not allowed: it must name a folder inside the photo folder, without &quot;..&quot;. Change it in the Options window.</translation>
    </message>
    <message>
        <source>Имя страницы &quot;%1&quot; недопустимо: это должно быть простое имя файла. Измените его в окне настроек.</source>
        <translation>The page name &quot;%1&quot; is not allowed: it must be a plain file name. Change it in the Options window.</translation>
    </message>
    <message>
        <source>Имя страницы &quot;%1&quot; совпадает с именем фотографии: страница заменила бы её. Измените его в окне настроек.</source>
        <translation>The page name &quot;%1&quot; is the name of a photo; the page would replace it. Change it in the Options window.</translation>
    </message>
    <message>
        <source>У фотографий %1 и %2 была бы одна миниатюра %3. Переименуйте одну из них.</source>
        <translation>The photos %1 and %2 would have one thumbnail, %3. Rename one of them.</translation>
    </message>
    <message>
        <source>Имя фотографии %1 слишком длинное: в имени её миниатюры было бы больше %2 байт. Сократите его.</source>
        <translation>The name of the photo %1 is too long: its thumbnail&apos;s name would be over %2 bytes. Shorten it.</translation>
    </message>
    <message>
        <source>изображение слишком велико (%1 × %2 точек)</source>
        <translation>the picture is too large (%1 × %2 pixels)</translation>
    </message>
    <message>
        <source>в фотографии слишком много проходов (больше %1)</source>
        <translation>the photo has too many scans (more than %1)</translation>
    </message>
    <message>
        <source>: недостаточно памяти, чтобы преобразовать эту фотографию</source>
        <translation>: not enough memory to convert this photo</translation>
    </message>
    <message>
        <source>Не удаётся создать миниатюру %1: %2</source>
        <translation>Cannot create the thumbnail %1: %2</translation>
    </message>
    <message>
        <source>Не удаётся записать миниатюру %1: %2</source>
        <translation>Cannot write the thumbnail %1: %2</translation>
    </message>
    <message>
        <source>в файле нет ни одного кадра</source>
        <translation>the file holds no frame</translation>
    </message>
    <message>
        <source>у первого кадра нет цветов или точек</source>
        <translation>the first frame has no colours or no pixels</translation>
    </message>
    <message>
        <source>у изображения нет точек (%1 × %2)</source>
        <translation>the picture has no pixels (%1 × %2)</translation>
    </message>
    <message>
        <source>файл %1 повреждён или обрезан</source>
        <translation>the %1 file is damaged or cut short</translation>
    </message>
    <message>
        <source>файл %1 повреждён или обрезан: %2</source>
        <translation>the %1 file is damaged or cut short: %2</translation>
    </message>
    <message>
        <source>фотографии в этом формате не читаются</source>
        <translation>photos in this format are not read</translation>
    </message>
    <message>
        <source>в файле TIFF то, что libtiff не умеет читать: %1</source>
        <translation>the TIFF file holds what libtiff cannot read: %1</translation>
    </message>
    <message>
        <source>файл кончается раньше изображения</source>
        <translation>the file ends before the picture does</translation>
    </message>
    <message>
        <source>в файле WebP то, что libwebp не умеет читать</source>
        <translation>the WebP file holds what libwebp cannot read</translation>
    </message>
    <message>
        <source>не хватает памяти, чтобы прочесть файл WebP</source>
        <translation>not enough memory to read the WebP file</translation>
    </message>
    <message>
        <source>первый кадр анимации не читается</source>
        <translation>the first frame of the animation cannot be read</translation>
    </message>
    <message>
        <source>Не удаётся прочитать %1: файл больше %2 МиБ, больше любой фотографии</source>
        <translation>Cannot read %1: the file is larger than %2 MiB, more than any photo</translation>
    </message>
    <message>
        <source>в файле HEIF изображение закодировано больше, чем сказано в его заголовке (%1 × %2 точек вместо %3 × %4)</source>
        <translation>the HEIF file codes its picture larger than its header says (%1 × %2 pixels, not %3 × %4)</translation>
    </message>
    <message>
        <source>в файле TIFF части изображения больше самого изображения (%1 × %2 точек)</source>
        <translation>the TIFF file&apos;s tiles or strips are larger than its picture (%1 × %2 pixels)</translation>
    </message>
    <message>
        <source>%1 (%2 из %3)</source>
        <translation>%1 (%2 of %3)</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Галерею папки %1 записывает другой запуск, начатый, когда этот уже шёл; запуск остановлен. Записаны миниатюры в альбомах: %2. Записаны страницы альбомов: %3. Остальное не изменено.</source>
        <translation>Another run, started while this one was going on, is writing the gallery of %1; this run stopped. Thumbnails were written in the albums: %2. Pages were written for the albums: %3. Nothing else was changed.</translation>
    </message>
</context>
<context>
    <name>brovanta::TForm1</name>
    <message>
        <source>Jpg Files</source>
        <translation>Jpg Files</translation>
    </message>
    <message>
        <source>Jpeg Files</source>
        <translation>Jpeg Files</translation>
    </message>
    <message>
        <source>Мастер зоздания подписей к фотографиям</source>
        <translation>Caption wizard for the photos</translation>
    </message>
    <message>
        <source>Окно просмотра</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Генерация кода</source>
        <translation>Make gallery</translation>
    </message>
    <message>
        <source>Масштаб</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>Умещать в окне</source>
        <translation>Fit in window</translation>
    </message>
    <message>
        <source>Делать подписи</source>
        <translation>Add captions</translation>
    </message>
    <message>
        <source>Инфо...</source>
        <translation>About...</translation>
    </message>
    <message>
        <source>Помощ</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Ошибка при доступе к устройству!</source>
        <translation>Error accessing the drive!</translation>
    </message>
    <message>
        <source>Не удалось открыть папку %1</source>
        <translation>Unable to open the folder %1</translation>
    </message>
    <message>
        <source>Альбомы: подсчёт…</source>
        <translation>Albums: counting…</translation>
    </message>
    <message>
        <source>Альбомы не сосчитаны</source>
        <translation>The albums could not be counted</translation>
    </message>
    <message>
        <source>Альбомов: %1, фотографий: %2</source>
        <translation>Albums: %1, photos: %2</translation>
    </message>
    <message>
        <source>Все фото</source>
        <translation>All photos</translation>
    </message>
    <message>
        <source>Не показаны файлы других форматов: %1</source>
        <translation>Files in other formats not shown: %1</translation>
    </message>
    <message>
        <source>%1: их показывает дополнение «Фото в других форматах» (Настройки → Дополнения)</source>
        <translation>%1: the extra “Photos in other formats” shows them (Settings → Extras)</translation>
    </message>
</context>
<context>
    <name>brovanta::TOptionsForm</name>
    <message>
        <source>Options</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>Настройки</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Дополнительные настройки</source>
        <translation>More settings</translation>
    </message>
    <message>
        <source>Настройки создания подписей</source>
        <translation>Caption settings</translation>
    </message>
    <message>
        <source>Дополнения</source>
        <translation>Extras</translation>
    </message>
    <message>
        <source>Количество рядов </source>
        <translation>Number of rows </translation>
    </message>
    <message>
        <source>Центровать таблицу</source>
        <translation>Centre the table</translation>
    </message>
    <message>
        <source>Центровать каждое изображение</source>
        <translation>Centre each picture</translation>
    </message>
    <message>
        <source>Рамка у изображений</source>
        <translation>Picture border</translation>
    </message>
    <message>
        <source>Включить изменение размеров</source>
        <translation>Set the display size</translation>
    </message>
    <message>
        <source>Ширина</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>Pixels</source>
        <translation>Pixels</translation>
    </message>
    <message>
        <source>Высота</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>Стандартные  </source>
        <translation>Standard  </translation>
    </message>
    <message>
        <source>Наиболее часто используемые графические разрешения</source>
        <translation>The most often used screen resolutions</translation>
    </message>
    <message>
        <source>Название файла изображения</source>
        <translation>Picture file name</translation>
    </message>
    <message>
        <source>Занимаемое место на диске</source>
        <translation>Size on disk</translation>
    </message>
    <message>
        <source>Поместить объём в Title</source>
        <translation>Size in Title</translation>
    </message>
    <message>
        <source>Поместить объём в Alt</source>
        <translation>Size in Alt</translation>
    </message>
    <message>
        <source>Размер в Килобайтах</source>
        <translation>Size in kilobytes</translation>
    </message>
    <message>
        <source>Подпись к объёму</source>
        <translation>Size unit</translation>
    </message>
    <message>
        <source>Выбор степени сжатия изображений</source>
        <translation>Picture compression (JPEG quality)</translation>
    </message>
    <message>
        <source>Режимы сортировки файлов</source>
        <translation>Order of the files</translation>
    </message>
    <message>
        <source>без сортировки</source>
        <translation>unsorted</translation>
    </message>
    <message>
        <source>по названию (вверх)</source>
        <translation>by name (ascending)</translation>
    </message>
    <message>
        <source>по названию (вниз)</source>
        <translation>by name (descending)</translation>
    </message>
    <message>
        <source>по времени (вверх)</source>
        <translation>by time (ascending)</translation>
    </message>
    <message>
        <source>по времени (вниз)</source>
        <translation>by time (descending)</translation>
    </message>
    <message>
        <source>Настройки генератора кода</source>
        <translation>Page generator settings</translation>
    </message>
    <message>
        <source>Каждое изображение в новом окне</source>
        <translation>Each picture in a new window</translation>
    </message>
    <message>
        <source>Использовать скрипт</source>
        <translation>Use the script</translation>
    </message>
    <message>
        <source>Не генерировать HTML код, только конвертирование</source>
        <translation>No HTML page, only convert the pictures</translation>
    </message>
    <message>
        <source>Файл результата</source>
        <translation>Result file</translation>
    </message>
    <message>
        <source>Директория для образов</source>
        <translation>Thumbnail folder</translation>
    </message>
    <message>
        <source>Тег </source>
        <translation>Tag </translation>
    </message>
    <message>
        <source>Образец:</source>
        <translation>Sample:</translation>
    </message>
    <message>
        <source>Вставлять эту строчку перед кодом отображающим изображение</source>
        <translation>Insert this line before the code that shows a picture</translation>
    </message>
    <message>
        <source>Вставлять эту строчку после кода отображающего изображение</source>
        <translation>Insert this line after the code that shows a picture</translation>
    </message>
    <message>
        <source>Страница для современных браузеров</source>
        <translation>A page for modern browsers</translation>
    </message>
    <message>
        <source>Загружать миниатюры по мере прокрутки</source>
        <translation>Load the thumbnails as the page is scrolled</translation>
    </message>
    <message>
        <source>loading=&quot;lazy&quot; и размеры у каждой миниатюры</source>
        <translation>loading=&quot;lazy&quot; and the size of each thumbnail</translation>
    </message>
    <message>
        <source>Чёткие миниатюры для экранов высокой плотности</source>
        <translation>Sharp thumbnails for high-density screens</translation>
    </message>
    <message>
        <source>вторая миниатюра, вдвое больше, в папке 2x</source>
        <translation>a second thumbnail, twice as large, in the folder 2x</translation>
    </message>
    <message>
        <source>в popup.js, вместе с закрытием по щелчку</source>
        <translation>in popup.js, besides closing it with a click</translation>
    </message>
    <message>
        <source>Пересоздать все миниатюры</source>
        <translation>Make every thumbnail again</translation>
    </message>
    <message>
        <source>Альбомы из подпапок</source>
        <translation>Albums from subfolders</translation>
    </message>
    <message>
        <source>галерея в каждой подпапке с фотографиями, со ссылкой на неё со страницы выше</source>
        <translation>a gallery in every subfolder with photos, linked from the page above</translation>
    </message>
    <message>
        <source>Фото в других форматах</source>
        <translation>Photos in other formats</translation>
    </message>
    <message>
        <source>Иначе миниатюра, которая не изменилась с прошлого раза, не создаётся заново</source>
        <translation>Otherwise a thumbnail that has not changed since the last run is not made again</translation>
    </message>
    <message>
        <source>Настройки формирования подписей</source>
        <translation>Caption settings</translation>
    </message>
    <message>
        <source>Использовать подписи</source>
        <translation>Use captions</translation>
    </message>
    <message>
        <source>Поместить подписи в Title</source>
        <translation>Captions in Title</translation>
    </message>
    <message>
        <source>Поместить подписи в Alt</source>
        <translation>Captions in Alt</translation>
    </message>
    <message>
        <source>Делать подпись под изображением</source>
        <translation>Caption under the picture</translation>
    </message>
    <message>
        <source>Чтобы подписи разной длинны не испортили </source>
        <translation>So that captions of different lengths do not </translation>
    </message>
    <message>
        <source>вид таблицы, рекомендуеться указывать ширину </source>
        <translation>spoil the table, it is best to give the width </translation>
    </message>
    <message>
        <source>ячеек с изображениями</source>
        <translation>of the cells with pictures</translation>
    </message>
    <message>
        <source>Ширина ячейки:</source>
        <translation>Cell width:</translation>
    </message>
    <message>
        <source>Чтобы изменить цвет шрифта подписи перейдите</source>
        <translation>To change the colour of the captions, go to</translation>
    </message>
    <message>
        <source>на закладку дополнительные насройки, в них в</source>
        <translation>the More settings tab and there, in the</translation>
    </message>
    <message>
        <source>в строке тега BODY измените заначение</source>
        <translation>line of the BODY tag, change the value of</translation>
    </message>
    <message>
        <source>TEXT на желаемый цвет текста</source>
        <translation>TEXT to the colour you want</translation>
    </message>
    <message>
        <source>Загрузить настройки</source>
        <translation>Load settings</translation>
    </message>
    <message>
        <source>Сохранить настройки</source>
        <translation>Save settings</translation>
    </message>
    <message>
        <source>З&amp;акрыть окно</source>
        <translation>&amp;Close window</translation>
    </message>
    <message>
        <source>Введите имя файла для сохранения в нём вашего профиля.</source>
        <translation>Enter the name of the file to save your profile in.</translation>
    </message>
    <message>
        <source>Ini Файлы (*.ini)</source>
        <translation>Ini files (*.ini)</translation>
    </message>
    <message>
        <source>Закрывать всплывающее окно клавишей Esc</source>
        <translation>Close the pop-up window with the Esc key</translation>
    </message>
    <message>
        <source>%1 и %2; миниатюры и копии для браузера — в JPEG</source>
        <translation>%1 and %2; thumbnails and browser copies in JPEG</translation>
    </message>
</context>
<context>
    <name>brovanta::TProgressForm</name>
    <message>
        <source>Процесс...</source>
        <translation>Working...</translation>
    </message>
    <message>
        <source>Альбом:</source>
        <translation>Album:</translation>
    </message>
</context>
<context>
    <name>brovanta::TViewForm</name>
    <message>
        <source>View window</source>
        <translation>View window</translation>
    </message>
    <message>
        <source>Объём файла: </source>
        <translation>File size: </translation>
    </message>
    <message>
        <source>Имя файла: </source>
        <translation>File name: </translation>
    </message>
    <message>
        <source>: недостаточно памяти, чтобы показать эту фотографию</source>
        <translation>: not enough memory to show this photo</translation>
    </message>
    <message>
        <source>Не удаётся декодировать фотографию</source>
        <translation>The photo cannot be decoded</translation>
    </message>
</context>
<context>
    <name>brovanta::ThelpForm</name>
    <message>
        <source>Версия </source>
        <translation>Version </translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>Домашняя страница программы</source>
        <translation>The program&apos;s home page</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>Ok</translation>
    </message>
</context>
<context>
    <name>brovanta::Tnewhelpform</name>
    <message>
        <source>                                 Краткая справочная информация по работе с программой Brovanta ™</source>
        <translation>                                 A short guide to working with Brovanta ™</translation>
    </message>
    <message>
        <source>Программа Brovanta призвана помочь обладателям цифровых фотоаппаратов обрабатывать и </source>
        <translation>Brovanta is meant to help owners of digital cameras to process their photos and </translation>
    </message>
    <message>
        <source>помещать их фотографические снимки в интернет или подготавливать галереи для их последующей записи </source>
        <translation>put them on the internet, or to prepare galleries to be written </translation>
    </message>
    <message>
        <source>на CD.</source>
        <translation>to a CD.</translation>
    </message>
    <message>
        <source>Начало работы с программой:</source>
        <translation>Getting started:</translation>
    </message>
    <message>
        <source>После запуска программы Brovanta вы должны выбрать директорию с фотографиями </source>
        <translation>Once Brovanta has started, choose the folder of the photos </translation>
    </message>
    <message>
        <source>предназначенными для помещения в галерею. После того как вы укажете программе доступ к папке с </source>
        <translation>that are to go into the gallery. Once you have shown the program the folder with the </translation>
    </message>
    <message>
        <source>изображениями, ранее неактивные кнопки станут доступными.</source>
        <translation>pictures, the buttons that were inactive become available.</translation>
    </message>
    <message>
        <source>А именно:</source>
        <translation>Namely:</translation>
    </message>
    <message>
        <source>кнопка «окно просмотра» в этом окне будут отображаться фотографии в размере который они </source>
        <translation>the “Preview” button: its window shows the photos at the size they </translation>
    </message>
    <message>
        <source>будут иметь как “привью” в вашей галерее.</source>
        <translation>will have as thumbnails in your gallery.</translation>
    </message>
    <message>
        <source>Кнопка “генерация кода” говорит программе о том что всё готово к созданию галереи, и после её нажатия </source>
        <translation>The “Make gallery” button tells the program that everything is ready for the gallery; once it is pressed </translation>
    </message>
    <message>
        <source>галерея будет создана.</source>
        <translation>the gallery is made.</translation>
    </message>
    <message>
        <source>Кнопка “Мастер создания подписей к фотографиям” откроет окно мастера в котором вы сможете </source>
        <translation>The “Caption wizard for the photos” button opens the wizard, in which you can </translation>
    </message>
    <message>
        <source>создать/отредактировать подписи к фотографиям. Файл с описаниями имеет расширение *.of </source>
        <translation>write or edit the captions of the photos. The description file has the extension *.of; </translation>
    </message>
    <message>
        <source>рекомендуется сохранять в той же директории где лежат ваши фотографии. </source>
        <translation>it is best saved in the same folder as your photos. </translation>
    </message>
    <message>
        <source>В процессе работы программа создаст в указанной вами директории с фотографиями ещё одну директорию</source>
        <translation>While it works, the program makes one more folder in the folder of photos you chose</translation>
    </message>
    <message>
        <source>(её имя вы можете указать сами)  в которую она поместит уменьшенные образы ваших фотоматериалов</source>
        <translation>(you can give its name yourself), into which it puts the reduced copies of your photos</translation>
    </message>
    <message>
        <source>и HTML файл.</source>
        <translation>and the HTML file.</translation>
    </message>
    <message>
        <source>Помощ к программе</source>
        <translation>Help on the program</translation>
    </message>
    <message>
        <source>Всё понятно!</source>
        <translation>Got it!</translation>
    </message>
</context>
<context>
    <name>brovanta::Tpodpis_form</name>
    <message>
        <source>Описания файлов (*.of)</source>
        <translation>Description files (*.of)</translation>
    </message>
    <message>
        <source>Мастер создания подписей к фотографиям</source>
        <translation>Photo caption wizard</translation>
    </message>
    <message>
        <source>Идёт обработка фотографий  находящихся по этому адрессу:</source>
        <translation>Captioning the photos in this folder:</translation>
    </message>
    <message>
        <source>&lt;&lt;&lt;Назад</source>
        <translation>&lt;&lt;&lt;Back</translation>
    </message>
    <message>
        <source>Вперёд&gt;&gt;&gt;</source>
        <translation>Next&gt;&gt;&gt;</translation>
    </message>
    <message>
        <source>Текст подписи к выбранному изображению:  (enter - вперёд)</source>
        <translation>Caption of the photo shown:  (Enter - next)</translation>
    </message>
    <message>
        <source>Загрузить подписи</source>
        <translation>Load captions</translation>
    </message>
    <message>
        <source>Сохранить подписи</source>
        <translation>Save captions</translation>
    </message>
    <message>
        <source>Закрыть</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>Сохранение файла с описаниями</source>
        <translation>Save the description file</translation>
    </message>
    <message>
        <source>Выбор файла с описаниями изображений</source>
        <translation>Choose the description file</translation>
    </message>
</context>
<context>
    <name>brovanta::WindowProgram</name>
    <message>
        <source>Нет домашней папки (не задан HOME, нет и XDG_CONFIG_HOME, XDG_CACHE_HOME): настройки взяты по умолчанию и не сохраняются, а миниатюры делаются заново при каждом запуске.</source>
        <translation>No home folder (HOME is not set, nor are XDG_CONFIG_HOME and XDG_CACHE_HOME): the settings are the defaults and are not saved, and every run makes every thumbnail again.</translation>
    </message>
    <message>
        <source>Нет домашней папки (не задан HOME, нет и XDG_CONFIG_HOME): настройки взяты по умолчанию и не сохраняются.</source>
        <translation>No home folder (HOME is not set, nor is XDG_CONFIG_HOME): the settings are the defaults and are not saved.</translation>
    </message>
    <message>
        <source>Нет домашней папки (не задан HOME, нет и XDG_CACHE_HOME): миниатюры делаются заново при каждом запуске.</source>
        <translation>No home folder (HOME is not set, nor is XDG_CACHE_HOME): every run makes every thumbnail again.</translation>
    </message>
</context>
</TS>
