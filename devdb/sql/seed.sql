-- Rows every development database holds, demo or not: sequences, the configuration row, the
-- server-clock offset, the session's national-language parameters and the texts that
-- durvo.pkg_erro.mensagem_erro shows for technical errors.

-- NEXTVAL returns LAST_VALUE + INCREMENT_BY, so each sequence starts at 1.
INSERT INTO DBE_SEQUENCES (NAME, LAST_VALUE, INCREMENT_BY) VALUES
  ('DURVO_MAT.SQ_SOLICITACAO_LOTE', 0, 1),
  ('DURVO_MAT.SQ_SOLICITACAO_COMPRA', 0, 1),
  ('DURVO_MAT.SQ_SOLICITACAO_COMPRA_ANEXOS', 0, 1),
  ('DURVO_MAT.SQ_ID_SOLICITACAO_COMPRA', 0, 1);

INSERT INTO DBE_SETTINGS (NAME, VALUE) VALUES ('CLOCK_OFFSET_HOURS', '0');

INSERT INTO DURVO__CONFIG_DURVO (ID_CONFIG, PLANO_CONTAS_UNIFICADO, UTILIZA_BAIXA_SOLICIT_COMPRA,
  UTILIZA_REPLICACAO_DADOS, DATA_SOLICITACAO_COMPRA, UTILIZA_LEAD_TIME, UTILIZA_GRUPO_CONTAS)
VALUES (1, 1, 0, 0, 1, 1, 0);

INSERT INTO DURVO__PARAMETRO_NLS (NOME, VALOR) VALUES
  ('NLS_LANGUAGE', 'BRAZILIAN PORTUGUESE'),
  ('NLS_TERRITORY', 'BRAZIL'),
  ('NLS_DATE_FORMAT', 'DD/MM/YYYY'),
  ('NLS_NUMERIC_CHARACTERS', ',.'),
  ('NLS_SORT', 'WEST_EUROPEAN');

-- Checked in order of ID_MENSAGEM_ERRO; the first pattern that matches (case-insensitive) wins.
-- Texts of the development database (SQLite and PostgreSQL) and of Oracle are covered.
INSERT INTO DURVO__MENSAGEM_ERRO (ID_MENSAGEM_ERRO, PADRAO, MENSAGEM) VALUES
  (10, 'UNIQUE constraint failed: ([^\r\n]+)',
       'Já existe um registro com esta chave (%1). Verifique os dados informados.'),
  (11, 'ORA-00001: unique constraint \(([^)]+)\) violated',
       'Já existe um registro com esta chave (%1). Verifique os dados informados.'),
  (12, 'duplicate key value violates unique constraint "([^"]+)"',
       'Já existe um registro com esta chave (%1). Verifique os dados informados.'),
  (20, 'FOREIGN KEY constraint failed',
       'A operação não pode ser concluída porque o registro está relacionado a outro cadastro: ou ele ainda possui registros dependentes, ou faz referência a um cadastro inexistente.'),
  (21, 'ORA-02291: integrity constraint \(([^)]+)\) violated - parent key not found',
       'O registro faz referência a um cadastro inexistente (%1). Verifique os códigos informados.'),
  (22, 'ORA-02292: integrity constraint \(([^)]+)\) violated - child record found',
       'O registro não pode ser excluído porque possui registros dependentes (%1).'),
  (23, 'violates foreign key constraint',
       'A operação não pode ser concluída porque o registro está relacionado a outro cadastro: ou ele ainda possui registros dependentes, ou faz referência a um cadastro inexistente.'),
  (30, 'NOT NULL constraint failed: ([^\s]+)',
       'O campo %1 é de preenchimento obrigatório.'),
  (31, 'ORA-01400: cannot insert NULL into \(([^)]+)\)',
       'O campo %1 é de preenchimento obrigatório.'),
  (32, 'null value in column "([^"]+)"[^\r\n]*violates not-null constraint',
       'O campo %1 é de preenchimento obrigatório.'),
  (40, 'CHECK constraint failed: TAMANHO_([A-Z_]+)',
       'O texto informado no campo %1 é maior do que o permitido.'),
  (41, 'ORA-12899: value too large for column ([^\s]+)',
       'O texto informado no campo %1 é maior do que o permitido.'),
  (42, 'ORA-01438|value larger than specified precision|does not fit|value too large',
       'O valor informado é maior do que o campo permite.'),
  (43, 'CHECK constraint failed: ([^\r\n]+)',
       'O valor informado não é permitido neste campo (%1).'),
  (44, 'ORA-02290: check constraint \(([^)]+)\) violated',
       'O valor informado não é permitido neste campo (%1).'),
  (45, 'violates check constraint "tamanho_([a-z_]+)"',
       'O texto informado no campo %1 é maior do que o permitido.'),
  (46, 'violates check constraint "([^"]+)"',
       'O valor informado não é permitido neste campo (%1).'),
  (47, 'value too long for type|numeric field overflow',
       'O valor informado é maior do que o campo permite.'),
  (50, 'ORA-01722|invalid number|is not a valid number|not a number',
       'Número inválido: verifique os valores numéricos informados.'),
  (51, 'ORA-01843|ORA-01858|ORA-01861|not a valid month|invalid date|cannot be converted to a date',
       'Data inválida: verifique as datas informadas.'),
  (52, 'invalid input syntax for type (numeric|integer|bigint|double precision)',
       'Número inválido: verifique os valores numéricos informados.'),
  (53, 'invalid input syntax for type (timestamp|date)|date/time field value out of range',
       'Data inválida: verifique as datas informadas.'),
  (60, '^Update failed|\bUpdate failed\b',
       'O registro foi alterado ou excluído por outro usuário. Consulte novamente os dados e repita a operação.'),
  (61, 'could not serialize access due to concurrent update',
       'O registro foi alterado ou excluído por outro usuário. Consulte novamente os dados e repita a operação.'),
  (70, 'database is locked|ORA-00054',
       'O registro está sendo usado por outro usuário. Aguarde alguns instantes e tente novamente.'),
  (71, 'could not obtain lock|canceling statement due to lock timeout|deadlock detected',
       'O registro está sendo usado por outro usuário. Aguarde alguns instantes e tente novamente.'),
  (80, 'CTB_ONLINE\W*([^\r\n]*)',
       'A contabilização on-line falhou: %1');
